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
#include "XValue.h"
#include "WakeUps.h"
#include "DateUtils.h"
#include "LogicRegistration.h"
#include "ObjectText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QTimer>
#include "PeerProcess.h"
#include <QTemporaryDir>
#include <cstdio>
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
    // Stops the server's processes where they stand (SIGSTOP): its kernel still takes
    // connections and data, nothing answers. Thaw lets them go on.
    bool Freeze() { return Peer(QStringLiteral("freeze")); }
    bool Thaw() { return Peer(QStringLiteral("thaw")); }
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

// The same through a query's Append and Post: the record whose write-back the loss failed goes
// with its transaction, so nothing writes it later on its own, nor twice when the batch is redone.
TEST_P(Outage, LostTransactionKeepsNoRowOfIt)
{
    ASSERT_TRUE(Prepare());
    const QString auto_ = QLatin1String(GetParam()) == u"postgres" ? QStringLiteral("serial") : QStringLiteral("INTEGER AUTO_INCREMENT");
    const QString rows = UniqueTable("t");
    {
        TDbConnection c;
        c.SetParams(server.Params());
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE %1 (id %2 PRIMARY KEY, v INTEGER)").arg(rows, auto_));
    }
    query->SetSQL(QStringLiteral("SELECT id, v FROM %1 WHERE 1=0").arg(rows));
    query->SetAutoOpen(true);
    StartSchemeRun(scheme);
    ASSERT_TRUE(VarToBool(query->IsOpen())) << errors->Text().toStdString();
    auto post = [&](int v) {
        query->Append();
        query->SetFieldName(QStringLiteral("V"), v);
        query->Post();
    };
    database->StrartTransaction();
    for (int v = 1; v <= 3; ++v)
        post(v);
    ASSERT_TRUE(server.Pause());
    ASSERT_TRUE(server.Resume());
    EXPECT_THROW(post(4), std::exception) << "the first statement finds the session gone";
    EXPECT_THROW(database->Commit(), std::exception);
    // the connection comes back by itself
    ASSERT_TRUE(WaitUntil([&] { return database->Connection()->IsOpen(); }));
    post(5);
    const QString values = QStringLiteral("SELECT v FROM %1 ORDER BY id").arg(rows);
    auto table = [&] {
        TDbConnection c;
        c.SetParams(server.Params());
        c.Open();
        QList<int> found;
        for (const auto &row : c.Execute(values).Rows)
            found << VarToInt(row.at(0));
        return found;
    };
    EXPECT_EQ(table(), QList<int>{5});
    database->StrartTransaction();
    for (int v = 1; v <= 4; ++v)
        post(v);
    database->Commit();
    EXPECT_EQ(table(), (QList<int>{5, 1, 2, 3, 4}));
}

// A statement that takes long on a server that answers is not taken for a silence, and the UI
// thread waiting for it sleeps but for the looks at the server.
TEST_P(Outage, SlowStatementGoesOn)
{
    ASSERT_TRUE(server.Started());
    TDbConnection c;
    c.SetParams(server.Params());
    c.Open();
    const QString sleep = QLatin1String(GetParam()) == u"postgres" ? QStringLiteral("SELECT pg_sleep(2.5)") : QStringLiteral("SELECT SLEEP(2.5)");
    const long woken = ThreadWakeUps(CurrentThreadTid());
    EXPECT_NO_THROW(c.Execute(sleep));
    // A wait that looked at the job every 10 ms would wake 250 times.
    EXPECT_LE(ThreadWakeUps(CurrentThreadTid()) - woken, 60);
    EXPECT_TRUE(c.IsOpen());
    EXPECT_EQ(c.OpenCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Servers, Outage, ::testing::Values("postgres", "mariadb"));

// ---------------------------------------------------------------------------------------------
// A server that stops answering (its processes stopped, as a hung server or a dead network
// looks): the historian road as a user builds it, a script on a 100 ms timer posting a row per
// tick on the UI thread, beside a second historian on a thread of its own, as a polling thread's
// tag event posts. The UI thread serves throughout, the database says once that the server does
// not answer, and the values resume when it answers again.

// The project: the database with AutoConnect, an AutoOpen query per historian, the script on the
// timer. Each tick the script posts N + 1 while the query is open and adds it to Ok's text once
// Post returned; a failure goes to PostAlarm through the event command.
QString HistorianProject(const QStringList &Params, const QString &Table)
{
    QString params;
    for (const QString &line : Params)
        params += QStringLiteral("      '%1'\n").arg(QString(line).replace(u"'"_qs, u"''"_qs));
    const QString select = QStringLiteral("SELECT id, ts, v FROM %1 WHERE 1=0").arg(Table);
    return QStringLiteral(
               "object Scheme1: TXScheme\n"
               "  AlarmError = ErrorAlarm\n"
               "  AlarmInfo = InfoAlarm\n"
               "  object InfoAlarm: TXAlarm\n"
               "  end\n"
               "  object ErrorAlarm: TXAlarm\n"
               "  end\n"
               "  object PostAlarm: TXAlarm\n"
               "  end\n"
               "  object Db: TXDatabase\n"
               "    ConnectionParams = (\n%1)\n"
               "    AutoConnect = True\n"
               "    object InsQ: TXQuery\n"
               "      SQL = '%2'\n"
               "      Database = Db\n"
               "      AutoOpen = True\n"
               "    end\n"
               "    object ThreadQ: TXQuery\n"
               "      SQL = '%2'\n"
               "      Database = Db\n"
               "      AutoOpen = True\n"
               "    end\n"
               "  end\n"
               "  object N: TXValue\n"
               "    Value = 0\n"
               "  end\n"
               "  object Ok: TXValue\n"
               "    Value = ''\n"
               "  end\n"
               "  object Script1: TXScript\n"
               "    ScriptCode = 'begin if InsQ.IsOpen then begin N.Value := N.Value + 1; InsQ.Append; "
               "InsQ.SetFieldName(''TS'', Now); InsQ.SetFieldName(''V'', N.Value); InsQ.Post; "
               "Ok.Value := Ok.Value + '' '' + IntToStr(N.Value); end; end.'\n"
               "    object R1: TXObjectRef\n"
               "      RefObject = InsQ\n"
               "    end\n"
               "    object R2: TXObjectRef\n"
               "      RefObject = N\n"
               "    end\n"
               "    object R3: TXObjectRef\n"
               "      RefObject = Ok\n"
               "    end\n"
               "  end\n"
               "  object Timer1: TXTimer\n"
               "    Delay = 100\n"
               "    Value = True\n"
               "    Loop = True\n"
               "    object C1: TXEventCommad\n"
               "      AlarmError = PostAlarm\n"
               "      EventName = 'OnTimer'\n"
               "      RefObject = Script1\n"
               "      RefCommand = 'Run'\n"
               "    end\n"
               "  end\n"
               "end\n")
        .arg(params, select);
}

// The second historian: values from 100001 on, posted every 100 ms through its own query; it
// keeps the values whose Post returned and those whose Post failed.
class ThreadHistorian
{
public:
    static constexpr int Base = 100000;
    explicit ThreadHistorian(TXQuery *Query)
        : FThread([this, Query] {
              while (!FStop) {
                  if (VarToBool(Query->IsOpen())) {
                      const int v = Base + FNext + 1;
                      try {
                          Query->Append();
                          Query->SetFieldName(QStringLiteral("TS"), QVariant::fromValue(Now()));
                          Query->SetFieldName(QStringLiteral("V"), v);
                          Query->Post();
                          std::lock_guard lock(FLock);
                          FClean << v;
                      } catch (const std::exception &) {
                          std::lock_guard lock(FLock);
                          FFailed << v;
                      }
                      ++FNext;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              }
              FDone = true;
          })
    {
    }
    ~ThreadHistorian() { Stop(); }
    void Stop()
    {
        FStop = true;
        // a post may wait for this (the UI) thread: an alarm, a link
        WaitUntil([this] { return FDone.load(); });
        if (FThread.joinable())
            FThread.join();
    }
    int Attempts() const { return FNext.load(); }
    QSet<int> Clean() const
    {
        std::lock_guard lock(FLock);
        return FClean;
    }
    QSet<int> Failed() const
    {
        std::lock_guard lock(FLock);
        return FFailed;
    }

private:
    std::atomic<bool> FStop{false};
    std::atomic<bool> FDone{false};
    std::atomic<int> FNext{0};
    mutable std::mutex FLock;
    QSet<int> FClean, FFailed;
    std::thread FThread;
};

// The longest time between two ticks of a 100 ms timer on the UI thread, from Restart on.
class Heartbeat
{
public:
    Heartbeat()
    {
        FTimer.setInterval(100);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const qint64 now = FClock.elapsed();
            FLongest = std::max(FLongest, now - FLast);
            FLast = now;
            ++FTicks;
        });
        FClock.start();
        FTimer.start();
    }
    void Restart()
    {
        FLast = FClock.elapsed();
        FLongest = 0;
        FTicks = 0;
    }
    int Ticks() const { return FTicks; }
    // Ends the span at the time of asking.
    qint64 Longest() const { return std::max(FLongest, FClock.elapsed() - FLast); }

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FLongest = 0;
    int FTicks = 0;
};

struct Frozen : ::testing::TestWithParam<const char *>
{
    OwnServer server{QString::fromLatin1(GetParam())};
    QString table = UniqueTable("hf");
    std::unique_ptr<TXScheme> scheme;
    TXAlarm *errors = nullptr;
    TXAlarm *info = nullptr;
    TXAlarm *posts = nullptr;
    TXQuery *uiQuery = nullptr;
    TXQuery *threadQuery = nullptr;
    bool thawed = true;

    Frozen()
    {
        static const bool logic = [] {
            RegisterLogicClasses();
            return true;
        }();
        Q_UNUSED(logic);
    }
    ~Frozen() override
    {
        if (scheme)
            scheme->RunTimeCloseAll();
        if (!thawed)
            server.Thaw();
    }
    bool Postgres() const { return QLatin1String(GetParam()) == u"postgres"; }

    bool Prepare()
    {
        if (!server.Started())
            return false;
        TDbConnection c;
        c.SetParams(server.Params());
        c.Open();
        c.Execute(Postgres() ? QStringLiteral("CREATE TABLE %1 (id serial PRIMARY KEY, ts timestamp(3), v double precision)").arg(table)
                             : QStringLiteral("CREATE TABLE %1 (id INTEGER AUTO_INCREMENT PRIMARY KEY, ts DATETIME(3), v DOUBLE)").arg(table));
        QString error;
        scheme.reset(qobject_cast<TXScheme *>(DfmTextToObject(HistorianProject(server.Params(), table), error)));
        if (!scheme) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        errors = scheme->AlarmError();
        info = scheme->AlarmInfo();
        posts = qobject_cast<TXAlarm *>(scheme->FindComponent(QStringLiteral("PostAlarm")));
        uiQuery = qobject_cast<TXQuery *>(scheme->FindComponent(QStringLiteral("InsQ")));
        threadQuery = qobject_cast<TXQuery *>(scheme->FindComponent(QStringLiteral("ThreadQ")));
        return posts && uiQuery && threadQuery;
    }
    bool Freeze()
    {
        thawed = false;
        return server.Freeze();
    }
    bool Thaw()
    {
        thawed = server.Thaw();
        return thawed;
    }
    // The connect phase as the project's task runs it; answers how long it took.
    qint64 ConnectPhase()
    {
        scheme->RunTimePrepareAll();
        QElapsedTimer clock;
        clock.start();
        std::atomic<bool> connected{false};
        std::thread connect([&] {
            scheme->RunTimeConnectAll();
            connected = true;
        });
        EXPECT_TRUE(WaitUntil([&] { return connected.load(); }));
        connect.join();
        return clock.elapsed();
    }
    int UiAttempts() const { return VarToInt(qobject_cast<TXValue *>(scheme->FindComponent(QStringLiteral("N")))->Value()); }
    QSet<int> UiClean() const
    {
        QSet<int> clean;
        const QString text = VarToStr(qobject_cast<TXValue *>(scheme->FindComponent(QStringLiteral("Ok")))->Value());
        for (const QString &v : text.split(u' ', Qt::SkipEmptyParts))
            clean << v.toInt();
        return clean;
    }
    QList<int> Rows() const
    {
        TDbConnection c;
        c.SetParams(server.Params());
        c.Open();
        QList<int> rows;
        for (const auto &row : c.Execute(QStringLiteral("SELECT v FROM %1 ORDER BY id").arg(table)).Rows)
            rows << VarToInt(row.at(0));
        return rows;
    }
    // A row of the UI thread's historian above Value, or of the other one's for Value >= Base.
    bool HasRowAbove(int Value) const
    {
        TDbConnection c;
        c.SetParams(server.Params());
        c.Open();
        const int to = Value < ThreadHistorian::Base ? ThreadHistorian::Base : std::numeric_limits<int>::max();
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE v > %2 AND v <= %3").arg(table).arg(Value).arg(to);
        return VarToInt(c.Execute(sql).Rows.at(0).at(0)) > 0;
    }
    int Silences() const { return int(errors->History().filter(QStringLiteral("Db:The server does not answer.")).size()); }
    int Actives() const { return int(info->History().filter(QStringLiteral("Db: Active.")).size()); }

    // Every value a historian posted cleanly is in the table, once. Of the values whose Post
    // failed, two may be there as well, the first two: the one in flight as the server stopped
    // (the server ran it when it went on, after the client had given it up; it is not written
    // again), and the next, whose record stayed pending when its Post found the connection gone
    // and was written by the first move after the return.
    // Answers a line for the log: the counts, and which failed values were written after all.
    QString ExpectAccounted(const QList<int> &Rows, const QSet<int> &Clean, int Attempts, int From, const char *Who) const
    {
        SCOPED_TRACE(Who);
        QList<int> failed;
        for (int v = From + 1; v <= From + Attempts; ++v)
            if (!Clean.contains(v))
                failed << v;
        QSet<int> seen;
        QStringList written;
        for (int v : Rows) {
            if (v <= From || v > From + Attempts)
                continue;
            EXPECT_FALSE(seen.contains(v)) << v << " written twice";
            seen << v;
            if (!Clean.contains(v)) {
                EXPECT_TRUE(failed.indexOf(v) == 0 || failed.indexOf(v) == 1) << v << " failed, yet written";
                written << (failed.indexOf(v) == 0 ? QStringLiteral("the one in flight") : QStringLiteral("the pending one"));
            }
        }
        for (int v : Clean)
            EXPECT_TRUE(seen.contains(v)) << v << " returned clean but is not in the table";
        return QStringLiteral("%1: %2 posts, %3 clean, %4 failed, rows %5, failed but written: %6")
            .arg(QLatin1String(Who))
            .arg(Attempts)
            .arg(Clean.size())
            .arg(failed.size())
            .arg(seen.size())
            .arg(written.isEmpty() ? QStringLiteral("none") : written.join(u", "));
    }
    static void Log(const QString &Line) { std::printf("%s\n", qPrintable(Line)); }
};

TEST_P(Frozen, MidRunTheUiServesOneAlarmValuesResume)
{
    ASSERT_TRUE(Prepare());
    ConnectPhase();
    ASSERT_TRUE(VarToBool(uiQuery->IsOpen())) << errors->Text().toStdString();
    Heartbeat beat;
    ThreadHistorian historian(threadQuery);
    ASSERT_TRUE(WaitUntil([&] { return UiAttempts() >= 5 && historian.Attempts() >= 5; }));

    ASSERT_TRUE(Freeze());
    beat.Restart();
    ASSERT_TRUE(WaitUntil([&] { return Silences() > 0; })) << errors->History().join(u'\n').toStdString();
    // through several of the database's reconnect turns
    const int ui = UiAttempts(), other = historian.Attempts();
    ASSERT_TRUE(WaitUntil([&] { return UiAttempts() >= ui + 50 && historian.Attempts() >= other + 50; }));
    const qint64 gap = beat.Longest();
    EXPECT_LE(gap, 1000) << "the UI thread waited for the silent server";
    EXPECT_EQ(Silences(), 1) << errors->History().join(u'\n').toStdString();

    const int uiThaw = UiAttempts(), otherThaw = historian.Attempts();
    ASSERT_TRUE(Thaw());
    EXPECT_TRUE(WaitUntil([&] { return HasRowAbove(uiThaw) && HasRowAbove(ThreadHistorian::Base + otherThaw); },
                          std::chrono::seconds(10)))
        << "no value within 10 s of the server's return";
    historian.Stop();
    scheme->RunTimeCloseAll();
    EXPECT_EQ(Silences(), 1);
    EXPECT_EQ(Actives(), 2) << info->History().join(u'\n').toStdString();
    const QList<int> rows = Rows();
    const QSet<int> uiClean = UiClean();
    Log(QStringLiteral("frozen mid-run (%1): longest UI gap %2 ms, %3 silence alarm(s)").arg(QLatin1String(GetParam())).arg(gap).arg(Silences()));
    Log(ExpectAccounted(rows, uiClean, UiAttempts(), 0, "UI thread"));
    EXPECT_EQ(posts->Count(), UiAttempts() - uiClean.size()) << "each failed post on an alarm";
    Log(ExpectAccounted(rows, historian.Clean(), historian.Attempts(), ThreadHistorian::Base, "other thread"));
    EXPECT_EQ(historian.Clean().size() + historian.Failed().size(), historian.Attempts());
}

TEST_P(Frozen, BeforeTheStartTheRunStartsAndValuesComeWhenItAnswers)
{
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(Freeze());
    const qint64 connect = ConnectPhase();
    EXPECT_LE(connect, 6000) << "the connect phase waited for the silent server";
    EXPECT_FALSE(VarToBool(uiQuery->IsOpen()));
    EXPECT_EQ(Silences(), 1) << errors->History().join(u'\n').toStdString();
    Heartbeat beat;
    ThreadHistorian historian(threadQuery);
    // through several of the database's reconnect turns
    ASSERT_TRUE(WaitUntil([&] { return beat.Ticks() >= 50; }));
    const qint64 gap = beat.Longest();
    EXPECT_LE(gap, 1000) << "the UI thread waited for the silent server";
    EXPECT_EQ(Silences(), 1) << errors->History().join(u'\n').toStdString();
    EXPECT_EQ(Actives(), 0);

    ASSERT_TRUE(Thaw());
    EXPECT_TRUE(WaitUntil([&] { return HasRowAbove(0) && HasRowAbove(ThreadHistorian::Base); }, std::chrono::seconds(10)))
        << "no value within 10 s of the server's return";
    EXPECT_EQ(Actives(), 1) << info->History().join(u'\n').toStdString();

    // closing while the server is silent again
    ASSERT_TRUE(Freeze());
    ASSERT_TRUE(WaitUntil([&] { return Silences() == 2; })) << errors->History().join(u'\n').toStdString();
    historian.Stop();
    QElapsedTimer closing;
    closing.start();
    scheme->RunTimeCloseAll();
    const qint64 close = closing.elapsed();
    EXPECT_LE(close, 2000) << "the close waited for the silent server";
    const int uiAttempts = UiAttempts();
    ASSERT_TRUE(Thaw());
    const QList<int> rows = Rows();
    Log(QStringLiteral("frozen at the start (%1): connect phase %2 ms, longest UI gap %3 ms, close while silent %4 ms, "
                       "%5 silence alarm(s) for two silences")
            .arg(QLatin1String(GetParam()))
            .arg(connect)
            .arg(gap)
            .arg(close)
            .arg(Silences()));
    Log(ExpectAccounted(rows, UiClean(), uiAttempts, 0, "UI thread"));
    Log(ExpectAccounted(rows, historian.Clean(), historian.Attempts(), ThreadHistorian::Base, "other thread"));
}

INSTANTIATE_TEST_SUITE_P(Servers, Frozen, ::testing::Values("postgres", "mariadb"));

} // namespace
