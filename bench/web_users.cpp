// Page requests per second of our web server with its user manager (every request checked
// against a users table of PBKDF2 hashes, the page tested against the user's group) and without
// log-in, on the same server and page: eight kept-alive client threads, each a user of its own.
// Usage: bench_web_users [N] (requests per run, default 20000). Last line:
// ratio=<with users/without> (higher is better).
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "DataSourceRegistration.h"
#include "GlobalDataModule.h"
#include "DbConnection.h"
#include "HttpBench.h"
#include "LogicRegistration.h"
#include "NetworkRegistration.h"
#include "ProgramMode.h"
#include "PasswordCheck.h"
#include "ProjectPassword.h"
#include "TestMainForm.h"
#include "UiRegistration.h"
#include "XHTTPServer.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace HttpBench;

namespace {

// Each client thread logs in as a user of its own; every user's first request costs one
// derivation, later ones are remembered.
double UserRate(uint16_t Port, int Count)
{
    // Names and passwords follow the pattern main writes into USERS, where numbers 0 to 19 exist,
    // so Threads must not exceed 20. Each entry is a complete header line with its own line
    // ending.
    std::vector<std::string> Headers;
    for (int User = 0; User < Threads; ++User)
        Headers.push_back("Authorization: Basic "
                          + QByteArray("user" + QByteArray::number(User) + ":pw" + QByteArray::number(User)).toBase64().toStdString()
                          + "\r\n");
    return Rate(Port, "/index.html", Count, true, Headers);
}

} // namespace

int main(int argc, char **argv)
{
    // The last argument 0 keeps a platform already set in the environment. The call must precede
    // QApplication, which reads the variable while it is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication App(argc, argv);
    // Small or unreadable counts are raised to Threads * Threads: with eight threads, both "10"
    // and "abc" (which atoi turns into 0) give 64.
    const int N = argc > 1 ? std::max(Threads * Threads, std::atoi(argv[1])) : 20000;
    StartAsTheRunner();

    // Holds the page, the database and the project file, and removes them when main returns. It is
    // declared before Window, so the folder outlives the server that uses it.
    QTemporaryDir Dir;
    QDir(Dir.path()).mkpath(QStringLiteral("Html"));
    {
        // The inner block closes the file, and so flushes it, before the server can be asked for
        // the page.
        QFile F(Dir.filePath(QStringLiteral("Html/index.html")));
        F.open(QIODevice::WriteOnly);
        F.write(QByteArray(2048, 'p'));
    }
    {
        // This connection ends with its block, before the project is loaded and its own Database1
        // opens the same users.sdb.
        TDbConnection C;
        C.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + Dir.filePath(QStringLiteral("users.sdb"))});
        C.Open();
        C.Execute(QStringLiteral("CREATE TABLE USERS (NAME TEXT, PASS TEXT, GRP TEXT)"));
        // The passwords are stored as hashes, and each user belongs to 'ops', the group name that
        // GroupOps carries in the project below.
        for (int User = 0; User < 20; ++User)
            C.ExecutePositional(QStringLiteral("INSERT INTO USERS VALUES (?, ?, 'ops')"),
                                {QStringLiteral("user%1").arg(User), HashPassword(QStringLiteral("pw%1").arg(User))});
    }
    // Only the number is wanted, so the listening socket is closed at once; the server must be
    // able to bind that port itself. The number goes into ServerPort below and into each Rate
    // call.
    uint16_t Port = 0;
    ::close(PeerSocket::ListenLoopback(Port));
    const QString Project = Dir.filePath(QStringLiteral("Users.xPrj"));
    {
        QFile F(Project);
        F.open(QIODevice::WriteOnly);
        // The three tags tie the query's columns to the user manager, and the server refers to
        // that manager by name, so the names must agree throughout. The pattern '*.html' covers
        // the requested /index.html. %1 is replaced by the port, and the HTML folder and database
        // name match what was created above.
        F.write(QStringLiteral("object Main: TXScheme\n"
                               "  object Database1: TXDatabase\n"
                               "    ConnectionParams = (\n      'DriverID=SQLite'\n      'Database=@users.sdb')\n"
                               "    AutoConnect = True\n"
                               "    object Query1: TXQuery\n"
                               "      SQL = 'SELECT NAME, PASS, GRP FROM USERS'\n"
                               "      Database = Database1\n"
                               "      AutoOpen = True\n"
                               "      object TagUser: TXDbTag\n        FieldName = 'NAME'\n      end\n"
                               "      object TagPass: TXDbTag\n        FieldName = 'PASS'\n      end\n"
                               "      object TagGroup: TXDbTag\n        FieldName = 'GRP'\n      end\n"
                               "    end\n"
                               "  end\n"
                               "  object UserMenager1: TXUserMenager\n"
                               "    DBTagUser = TagUser\n"
                               "    DBTagPassword = TagPass\n"
                               "    DBTagGroup = TagGroup\n"
                               "    object GroupOps: TXUserGroup\n"
                               "      GroupName = 'ops'\n"
                               "      object Pages: TXUserHtmlAccess\n        HtmlName = '*.html'\n      end\n"
                               "    end\n"
                               "  end\n"
                               "  object HTTPServer1: TXHTTPServer\n"
                               "    ServerPort = %1\n"
                               "    HTMLFolder = 'Html'\n"
                               "    AutorizationType = atUserMenager\n"
                               "    UserMenager = UserMenager1\n"
                               "  end\n"
                               "end\n")
                    .arg(Port)
                    .toUtf8());
    }
    auto Window = std::make_unique<TTestMainForm>();
    Window->loadFromFile(Project);
    // qobject_cast gives null both when no component has this name and when it is of another
    // class.
    auto *Server = qobject_cast<TXHTTPServer *>(
        Window->TestMainProject()->MainScene()->ActiveScheme()->FindComponent(QStringLiteral("HTTPServer1")));
    // The null test comes first, so the lambda never dereferences a missing server. A server that
    // is not active within 60 seconds ends the run with exit code 1 and no ratio line.
    if (!Server || !ServeUntil([&] { return Server->Active(); }, std::chrono::seconds(60))) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }

    // The returned rate is dropped; with the default N this sends 2000 requests before anything is
    // measured.
    UserRate(Port, N / 10); // warm-up: every user's one derivation
    double With = 0, Without = 0;
    // The two modes alternate on the same running server and each keeps its better turn, so a
    // passing slowdown in one turn weighs less on the ratio.
    for (int Turn = 0; Turn < 2; ++Turn) {
        Server->SetAutorizationType(TXAutorizationType::atUserMenager);
        With = std::max(With, UserRate(Port, N));
        Server->SetAutorizationType(TXAutorizationType::atNone);
        // No headers are passed here, so these requests carry no credentials; path, count and the
        // other arguments equal those in UserRate.
        Without = std::max(Without, Rate(Port, "/index.html", N, true));
    }
    // Destroys the window while App and Dir still exist. Server was found inside its project and
    // must not be used after this.
    Window.reset();
    std::printf("page requests: %d of 2048 bytes, %d kept-alive client threads\n", N, Threads);
    std::printf("with users (PBKDF2 hashes): %.0f requests/s\n", With);
    std::printf("without log-in:             %.0f requests/s\n", Without);
    std::printf("password derivations: %d\n", PasswordDerivationCount());
    // For example, 45000 requests/s with users and 50000 without give 0.90.
    std::printf("ratio=%.2f\n", With / Without);
    return 0;
}
