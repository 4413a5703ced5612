// A database whose server goes away and comes back, on servers of the test's own (the shared
// ones serve other tests meanwhile): a historian's inserts resume by themselves, the database
// reports " Active." once when it is back, and a transaction the loss ended fails its Commit.
#include "DbTestSupport.h"
#include "DataSourceTestSupport.h"
#include "Dispatcher.h"
#include "Strings.h"
#include "XAlarm.h"
#include "XDatabase.h"
#include "XScheme.h"

#include <QDir>
#include "PeerProcess.h"
#include <QTemporaryDir>
#include <thread>

namespace {

// A server of tests/peers in a folder of its own; stopped and removed with the object.
class OwnServer
{
public:
    explicit OwnServer(QString Kind) : FKind(std::move(Kind)) { FStarted = Peer(QStringLiteral("start")); }
    ~OwnServer() { Peer(QStringLiteral("stop")); }
    bool Started() const { return FStarted; }
    bool Pause() { return Peer(QStringLiteral("pause")); }
    bool Resume() { return Peer(QStringLiteral("resume")); }
    QStringList Params() const
    {
        QFile f(FState.filePath(FKind + QStringLiteral(".env")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines{QStringLiteral("DriverID=") + (FKind == u"postgres" ? QStringLiteral("PG") : QStringLiteral("MySQL"))};
        static const std::pair<const char *, const char *> keys[] = {
            {"host", "Server"}, {"port", "Port"}, {"user", "User_Name"}, {"password", "Password"}, {"database", "Database"}};
        for (const QByteArray &line : f.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            for (const auto &[key, name] : keys)
                if (eq > 0 && line.left(eq) == key)
                    lines << QLatin1String(name) + u'=' + QString::fromUtf8(line.mid(eq + 1));
        }
        return lines;
    }

private:
    bool Peer(const QString &Command)
    {
        const QString script = QStringLiteral(XS_PEERS_DIR "/%1-peer").arg(FKind);
        // posix_spawn, not QProcess: after a QProcess child the thread check no longer sees this
        // thread's locks and reports races that are none.
        PeerProcess peer(script, {Command, FState.path()});
        return peer.WaitForFinished(240000) && peer.ExitCode() == 0;
    }
    QString FKind;
    QTemporaryDir FState;
    bool FStarted = false;
};

int Count(const QStringList &Params, const QString &Sql)
{
    TDbConnection c;
    c.SetParams(Params);
    c.Open();
    return VarToInt(c.Execute(Sql).Rows.at(0).at(0));
}

struct Outage : ::testing::TestWithParam<const char *>
{
    OwnServer server{QString::fromLatin1(GetParam())};
    TXScheme scheme;
    TXAlarm *info = new TXAlarm(&scheme);
    TXAlarm *errors = new TXAlarm(&scheme);
    TXDatabase *database = new TXDatabase(&scheme);
    TXQuery *query = new TXQuery(&scheme);
    QString table = UniqueTable("h");

    Outage()
    {
        scheme.SetAlarmInfo(info);
        scheme.SetAlarmError(errors);
        database->SetName(QStringLiteral("Db"));
        database->SetParent(&scheme);
        database->SetAutoConnect(true);
        query->SetName(QStringLiteral("Q"));
        query->SetParent(database);
    }
    ~Outage() override { scheme.RunTimeCloseAll(); }

    bool Prepare()
    {
        if (!server.Started())
            return false;
        database->ConnectionParams()->SetText(server.Params().join(u'\n'));
        TDbConnection c;
        c.SetParams(server.Params());
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)").arg(table));
        return true;
    }
    int Actives() const { return int(info->History().filter(QStringLiteral("Db: Active.")).size()); }
    // The Db lines of the error alarm never repeat the line before them.
    void ExpectNoRepeatedFailure() const
    {
        QStringList texts;
        for (const QString &line : errors->History())
            if (const qsizetype at = line.indexOf(QStringLiteral("Db:")); at >= 0)
                texts << line.mid(at);
        for (qsizetype i = 1; i < texts.size(); ++i)
            EXPECT_NE(texts[i], texts[i - 1]);
    }
};

// A historian: a value every 100 ms, appended and posted on a thread of its own, as a polling
// thread's tag event would; failures go to nobody, as a script's would go to its alarm.
class Historian
{
public:
    explicit Historian(TXQuery *Query)
        : FThread([this, Query] {
              while (!FStop) {
                  const int v = ++FNext;
                  try {
                      Query->Append();
                      Query->SetFieldName(QStringLiteral("ID"), v);
                      Query->SetFieldName(QStringLiteral("V"), v);
                      Query->Post();
                  } catch (const std::exception &) {
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              }
              FDone = true;
          })
    {
    }
    ~Historian()
    {
        FStop = true;
        // its last alarm may wait for this (the UI) thread
        WaitUntil([this] { return FDone.load(); });
        FThread.join();
    }
    int Next() const { return FNext.load(); }

private:
    std::atomic<bool> FStop{false};
    std::atomic<bool> FDone{false};
    std::atomic<int> FNext{0};
    std::thread FThread;
};

TEST_P(Outage, HistorianResumesAfterARestart)
{
    ASSERT_TRUE(Prepare());
    query->SetSQL(QStringLiteral("SELECT ID, V FROM %1 WHERE 1=0").arg(table));
    query->SetAutoOpen(true);
    StartSchemeRun(scheme);
    ASSERT_TRUE(VarToBool(query->IsOpen())) << errors->Text().toStdString();
    EXPECT_EQ(Actives(), 1);
    {
        Historian historian(query);
        const QString rows = QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);
        ASSERT_TRUE(WaitUntil([&] { return Count(server.Params(), rows) >= 3; }));
        ASSERT_TRUE(server.Pause());
        // a post finds the server gone
        const int down = historian.Next();
        ASSERT_TRUE(WaitUntil([&] { return historian.Next() >= down + 3; }));
        EXPECT_FALSE(database->Connection()->IsOpen());
        ASSERT_TRUE(server.Resume());
        const int resumed = historian.Next();
        const QString after = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID > %2").arg(table).arg(resumed);
        EXPECT_TRUE(WaitUntil([&] { return Count(server.Params(), after) > 0; }, std::chrono::seconds(10)));
    }
    EXPECT_EQ(Actives(), 2) << info->History().join(u'\n').toStdString();
    ExpectNoRepeatedFailure();
}

TEST_P(Outage, HistorianStartsWhenTheServerComesUp)
{
    ASSERT_TRUE(Prepare());
    query->SetSQL(QStringLiteral("SELECT ID, V FROM %1 WHERE 1=0").arg(table));
    query->SetAutoOpen(true);
    ASSERT_TRUE(server.Pause());
    StartSchemeRun(scheme);
    EXPECT_FALSE(VarToBool(query->IsOpen()));
    EXPECT_FALSE(errors->History().filter(QStringLiteral("Db:")).isEmpty());
    {
        Historian historian(query);
        ASSERT_TRUE(WaitUntil([&] { return historian.Next() >= 25; })); // through a few watch turns
        ASSERT_TRUE(server.Resume());
        const int resumed = historian.Next();
        const QString after = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID > %2").arg(table).arg(resumed);
        EXPECT_TRUE(WaitUntil([&] { return Count(server.Params(), after) > 0; }, std::chrono::seconds(10)));
    }
    EXPECT_TRUE(VarToBool(query->IsOpen()));
    EXPECT_EQ(Actives(), 1) << info->History().join(u'\n').toStdString();
    ExpectNoRepeatedFailure();
}

TEST_P(Outage, LossEndsTheTransaction)
{
    ASSERT_TRUE(Prepare());
    query->SetSQL(QStringLiteral("INSERT INTO %1 (ID, V) VALUES (:ID, 1)").arg(table));
    StartSchemeRun(scheme);
    TDbParams &params = query->DataSet()->Params();
    database->StrartTransaction();
    for (int i = 1; i <= 2; ++i) {
        params.SetValue(u"ID", i);
        ASSERT_EQ(VarToStr(query->ExecSQL()), "OK");
    }
    ASSERT_TRUE(server.Pause());
    ASSERT_TRUE(server.Resume());
    params.SetValue(u"ID", 3);
    EXPECT_NE(VarToStr(query->ExecSQL()), "OK") << "the first statement finds the session gone";
    params.SetValue(u"ID", 4);
    EXPECT_EQ(VarToStr(query->ExecSQL()), "The connection was lost: the transaction was rolled back.")
        << "what the transaction's caller writes next is not committed on its own";
    try {
        database->Commit();
        ADD_FAILURE() << "a commit of a lost transaction passed";
    } catch (const std::exception &) {
        EXPECT_EQ(ExceptionText(std::current_exception()), "The connection was lost: the transaction was rolled back.");
    }
    EXPECT_EQ(Count(server.Params(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0);
    // the connection is usable again once the transaction is over
    params.SetValue(u"ID", 5);
    EXPECT_TRUE(WaitUntil([&] { return VarToStr(query->ExecSQL()) == u"OK"; }));
    EXPECT_EQ(Count(server.Params(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 1);
}

INSTANTIATE_TEST_SUITE_P(Servers, Outage, ::testing::Values("postgres", "mariadb"));

} // namespace
