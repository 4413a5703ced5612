// One smoke test each for ODBC (Debian's SQLite3 ODBC driver, a connection string without a
// data-source entry) and Firebird's embedded engine on a file made with isql-fb.
#include "DbTestSupport.h"
#include "PeerProcess.h"

#include <QDir>
#include <QFile>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QTemporaryDir>

#if defined(__SANITIZE_ADDRESS__)
// Firebird's client, once it has tried a server over the network, leaves the process in a state
// that the leak checker's walk at the end cannot read (its tracer faults inside the walk). Each
// test runs in a process of its own, so only the test that needs that client goes without the
// leak check.
static bool gWithoutLeakCheck = false;
extern "C" int __lsan_is_turned_off()
{
    return gWithoutLeakCheck;
}
#endif

namespace {

TEST(OtherDriversTest, OdbcWithoutDataSourceEntry)
{
    QTemporaryDir dir;
    TDbConnection c;
    c.SetParams({"DriverID=ODBC", "ODBCDriver=SQLite3", "Database=" + dir.filePath("odbc.db")});
    c.Open();
    EXPECT_EQ(c.QtDriver(), "QODBC");
    CheckStatements(c, QStringLiteral("T"), QStringLiteral("syntax error"));
}

TEST(OtherDriversTest, FirebirdEmbedded)
{
    QTemporaryDir dir;
    // the embedded engine keeps its lock files in the test's folder
    qputenv("FIREBIRD_LOCK", dir.filePath("lock").toLocal8Bit());
    QDir().mkpath(dir.filePath("lock"));
    const QString file = dir.filePath("test.fdb");
    const QString script = dir.filePath("create.sql");
    {
        QFile sql(script);
        ASSERT_TRUE(sql.open(QIODevice::WriteOnly));
        sql.write(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n"
                                 "CREATE SEQUENCE GEN_T;\nCOMMIT;\n").arg(file).toUtf8());
    }
    PeerProcess isql("isql-fb", {"-q"}, script);
    ASSERT_TRUE(isql.WaitForFinished(60000));
    ASSERT_TRUE(QFile::exists(file)) << "isql-fb exit code " << isql.ExitCode();

    auto c = std::make_shared<TDbConnection>();
    c->SetParams({"DriverID=FB", "Database=" + file, "User_Name=SYSDBA", "CharacterSet=UTF8"});
    c->Open();
    CheckStatements(*c, QStringLiteral("T"), QStringLiteral("Token unknown"));

    // a sequence fills the appended key first (its plain name quoted as Firebird stores it)
    c->Execute("CREATE TABLE S (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    TDbRecordSet set(c);
    set.SetSql("SELECT * FROM S");
    set.SetGenerator("gen_t", "ID");
    set.Open();
    set.Append();
    set.SetValue(u"NAME", "one");
    set.Post();
    EXPECT_EQ(VarToInt(set.Value(u"ID")), 1);
    EXPECT_EQ(VarToStr(c->Execute("SELECT NAME FROM S WHERE ID = 1").Rows.at(0).at(0)), "one");
}

// Firebird's client installs signal handlers of its own on first use: a program must still end
// on SIGTERM and SIGINT after opening a database through it, whether the open fails or not.
TEST(OtherDriversTest, FirebirdLeavesTheSignalsAlone)
{
    QTemporaryDir dir;
    qputenv("FIREBIRD_LOCK", dir.filePath("lock").toLocal8Bit());
    QDir().mkpath(dir.filePath("lock"));
    auto disposition = [](int Signal) {
        struct sigaction now {};
        sigaction(Signal, nullptr, &now);
        return reinterpret_cast<void *>(now.sa_handler);
    };
    const void *term = disposition(SIGTERM);
    const void *interrupt = disposition(SIGINT);
    // a server that does not answer: a port nobody listens on
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const int port = ntohs(address.sin_port);
    close(probe);
#if defined(__SANITIZE_ADDRESS__)
    gWithoutLeakCheck = true;
#endif
    TDbConnection dead;
    dead.SetParams({"DriverID=FB", "Protocol=TCPIP", "Server=127.0.0.1", QStringLiteral("Port=%1").arg(port),
                    "Database=/nowhere/x.fdb", "User_Name=SYSDBA", "Password=masterkey"});
    EXPECT_THROW(dead.Open(), EDatabaseError);
    EXPECT_EQ(disposition(SIGTERM), term);
    EXPECT_EQ(disposition(SIGINT), interrupt);
    // and an embedded database that opens
    const QString file = dir.filePath("s.fdb");
    const QString script = dir.filePath("create-s.sql");
    {
        QFile sql(script);
        ASSERT_TRUE(sql.open(QIODevice::WriteOnly));
        sql.write(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\nCOMMIT;\n").arg(file).toUtf8());
    }
    PeerProcess isql("isql-fb", {"-q"}, script);
    ASSERT_TRUE(isql.WaitForFinished(60000));
    TDbConnection embedded;
    embedded.SetParams({"DriverID=FB", "Database=" + file, "User_Name=SYSDBA"});
    embedded.Open();
    EXPECT_EQ(VarToInt(embedded.Execute("SELECT 1 FROM RDB$DATABASE").Rows.at(0).at(0)), 1);
    EXPECT_EQ(disposition(SIGTERM), term);
    EXPECT_EQ(disposition(SIGINT), interrupt);
}

} // namespace
