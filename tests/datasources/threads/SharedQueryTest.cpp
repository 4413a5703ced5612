// Four threads move through one query at once (as scripts started as tasks do) while its tag's
// links run on the UI thread: the query's own lock keeps the record set whole.
#include "CoreRegistries.h"
#include "DbConnection.h"
#include "Dispatcher.h"
#include "Strings.h"
#include "TestSupport.h"
#include "Variants.h"
#include "WaitUntil.h"
#include "XDatabase.h"
#include "XScheme.h"
#include "ThreadPool.h"
#include "XScript.h"
#include "XValue.h"

#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Each thread makes 50 moves on the one open query. As the threads disturb each other, no exact
// position can be expected; an exception or a record number outside 1 to 20 counts as a failure.
TEST(SharedQuery, FourThreadsNavigateWhileLinksRun)
{
    // Also set as the project folder, against which the "@t.sdb" in the connection parameters is
    // resolved.
    QTemporaryDir project;
    SetProjectFolder(project.path());
    {
        // A plain connection fills the file. The block ends its life before the scheme opens the
        // same file.
        TDbConnection c;
        c.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + project.filePath("t.sdb")});
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT)"));
        // The one argument replaces both %1, so row 7 is named 'row 7'; the last check of the test
        // looks for that prefix.
        for (int i = 1; i <= 20; ++i)
            c.Execute(QStringLiteral("INSERT INTO T VALUES (%1, 'row %1')").arg(i));
    }
    TXScheme scheme;
    auto *database = new TXDatabase(&scheme);
    database->SetName(QStringLiteral("Database1"));
    database->SetParent(&scheme);
    database->ConnectionParams()->SetText(QStringLiteral("DriverID=SQLite\nDatabase=@t.sdb"));
    auto *query = new TXQuery(&scheme);
    query->SetName(QStringLiteral("Query1"));
    query->SetParent(database);
    query->SetSQL(QStringLiteral("SELECT * FROM T ORDER BY ID"));
    auto *tag = new TXDbTag(&scheme);
    // The tag follows NAME of the current record and its link passes the value on to the sink, so
    // the moves of the threads also set links going.
    tag->SetFieldName(QStringLiteral("NAME"));
    tag->SetParent(query);
    auto *sink = new TXValue(&scheme);
    auto *link = new TXLinkToValue(&scheme);
    link->SetParent(tag);
    link->SetToObject(sink);
    // Called once the whole tree of objects is built, and before the database connects.
    scheme.RunTimePrepareAll();
    database->IRConnect();
    // Opened on the test's thread before the others start, so that their first move already finds
    // a record set.
    ASSERT_EQ(VarToStr(query->Open()), "OK");

    std::atomic<int> done{0}, failures{0};
    std::vector<std::thread> threads;
    // The threads capture t by value, since the loop changes it while they run; the counters are
    // shared by reference.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            try {
                for (int i = 0; i < 50; ++i) {
                    // Adding t sets the threads off on different moves: at i = 0 they call First,
                    // Next, Locate and Last. Each then goes round all four.
                    switch ((i + t) % 4) {
                    case 0: query->First(); break;
                    case 1: query->Next(); break;
                    // The ID looked for runs from 1 to 20, so the row exists.
                    case 2: query->Locate(QStringLiteral("ID"), 1 + (i % 20)); break;
                    default: query->Last(); break;
                    }
                    // Another thread may have moved the query since the line above, so only the
                    // range is checked. It also has to hold when Next is called on the last row.
                    const int no = VarToInt(query->RecordNo());
                    if (no < 1 || no > 20)
                        ++failures;
                }
            } catch (...) {
                // An exception that left the thread's function would end the whole process, so it
                // is counted instead.
                ++failures;
            }
            // Stands outside the try, so a thread that failed is counted as finished too and the
            // wait below does not run into its time limit.
            ++done;
        });
    // Comes before the joins because the links run on this thread: blocked in join, it could not
    // serve them while the others are still moving.
    EXPECT_TRUE(WaitUntil([&] { return done.load() == 4; }));
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    // Which move came last is open, but the sink must hold the name of some row.
    EXPECT_TRUE(VarToStr(sink->Value()).startsWith(QStringLiteral("row ")));
    // Closes the objects while the folder with their file still exists; the folder goes at the end
    // of the test.
    scheme.RunTimeCloseAll();
    // The project folder is a global setting and would otherwise name a deleted folder in the next
    // test.
    SetProjectFolder(QString());
}

// Four scripts run as pool tasks, each driving a query of its own over the one connection of the
// database: a parameter write runs the query again, then the script walks every row and checks
// that each belongs to the group it asked for and that none is missing.
TEST(SharedQuery, PoolScriptsQueryOneConnection)
{
    QTemporaryDir project;
    SetProjectFolder(project.path());
    {
        TDbConnection c;
        c.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + project.filePath("t.sdb")});
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, GRP INTEGER, NAME TEXT)"));
        // One transaction for all the inserts; SQLite would otherwise commit each of the 120 rows
        // to disk by itself.
        c.StartTransaction();
        // The groups take turns: IDs 1, 5, 9 are group 1, IDs 2, 6, 10 group 2. That makes 120 / 4
        // = 30 rows in each, the number the scripts check.
        for (int i = 1; i <= 120; ++i)
            c.Execute(QStringLiteral("INSERT INTO T VALUES (%1, %2, 'row %1')").arg(i).arg(1 + (i - 1) % 4));
        c.Commit();
    }
    TXScheme scheme;
    auto *database = new TXDatabase(&scheme);
    database->SetName(QStringLiteral("Database1"));
    database->SetParent(&scheme);
    database->ConnectionParams()->SetText(QStringLiteral("DriverID=SQLite\nDatabase=@t.sdb"));
    QList<TXScript *> scripts;
    for (int k = 1; k <= 4; ++k) {
        // Query, parameter and script exist once for each k, so the scripts share nothing but the
        // database and its connection.
        auto *query = new TXQuery(&scheme);
        query->SetName(QStringLiteral("Query%1").arg(k));
        query->SetParent(database);
        query->SetSQL(QStringLiteral("SELECT ID, GRP, NAME FROM T WHERE GRP = :G ORDER BY ID"));
        auto *param = new TXDbParam(&scheme);
        // Two names with two uses: the script writes to DbParam1 and so on, while "G" ties the
        // object to :G in the statement.
        param->SetName(QStringLiteral("DbParam%1").arg(k));
        param->SetParamName(QStringLiteral("G"));
        param->SetParent(query);
        auto *script = new TXScript(&scheme);
        script->SetName(QStringLiteral("Script%1").arg(k));
        script->SetParent(&scheme);
        for (TFmxObject *target : {static_cast<TFmxObject *>(query), static_cast<TFmxObject *>(param)}) {
            auto *ref = new TXObjectRef(&scheme);
            ref->SetRefObject(target);
            ref->SetParent(script);
        }
        // Each @ becomes the script's number. For k = 2 the groups run 4, 1, 2, 3 and start over,
        // so 12 rounds ask for each group three times. In the same round the four scripts want
        // different groups, so rows that slipped in from another query's result are counted in
        // bad. Param2 is written last and shows that the script reached its end.
        script->SetScriptCode(QStringLiteral(
            "var i, g, n, bad: Integer;\n"
            "begin\n"
            "  bad := 0;\n"
            "  for i := 1 to 12 do\n"
            "  begin\n"
            "    g := ((i + @) mod 4) + 1;\n"
            "    DbParam@.Value := g;\n"
            "    if Query@.Open <> 'OK' then bad := bad + 1;\n"
            "    n := 0;\n"
            "    Query@.First;\n"
            "    while not Query@.Eof do\n"
            "    begin\n"
            "      if Query@.GetFieldName('GRP') <> IntToStr(g) then bad := bad + 1;\n"
            "      n := n + 1;\n"
            "      Query@.Next;\n"
            "    end;\n"
            "    if n <> 30 then bad := bad + 1;\n"
            "  end;\n"
            "  Script@.Param1 := bad;\n"
            "  Script@.Param2 := 'done';\n"
            "end.")
                                  .replace(u"@"_qs, QString::number(k)));
        scripts << script;
    }
    scheme.RunTimePrepareAll();
    database->IRConnect();
    database->Connect();
    // Checked on this thread before any task starts, so a script that does not compile is reported
    // by its name.
    for (TXScript *script : scripts)
        ASSERT_FALSE(script->CompileError()) << script->Name().toStdString();

    QList<TTask> tasks;
    std::atomic<int> off{0};
    // Taken here to compare with the thread each task finds itself on; a task run on the calling
    // thread would prove nothing about sharing.
    const Qt::HANDLE testThread = QThread::currentThreadId();
    // The tasks hold off by reference, so they must be waited for before this function may return.
    for (TXScript *script : scripts)
        tasks << TThreadPool::Default().Run([script, &off, testThread] {
            if (QThread::currentThreadId() != testThread)
                ++off;
            script->Run();
        });
    for (const TTask &task : tasks)
        task.Wait();
    EXPECT_EQ(off.load(), 4) << "the scripts ran on pool threads";
    for (TXScript *script : scripts) {
        // Asked before Param1: a script that broke off early has not written its count of bad
        // rows, and the missing count must not pass for zero.
        EXPECT_EQ(VarToStr(script->Param2()), "done") << script->Name().toStdString();
        EXPECT_EQ(VarToInt(script->Param1()), 0) << script->Name().toStdString();
    }
    scheme.RunTimeCloseAll();
    SetProjectFolder(QString());
}

// While the UI thread waits for query A's statement (held up by another connection's lock), it
// serves a parameter write of query B that another thread hands it; meanwhile A's own lock is
// free: a third thread reads A without waiting for A's statement.
TEST(SharedQuery, AWaitForTheDatabaseHoldsNoSourceLock)
{
    QTemporaryDir project;
    SetProjectFolder(project.path());
    // Makes a file with the same two rows for each of the two sources. The connection ends with
    // the call, so it holds no lock later.
    auto make = [&](const QString &File) {
        TDbConnection c;
        c.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + project.filePath(File)});
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT)"));
        c.Execute(QStringLiteral("INSERT INTO T VALUES (1, 'one'), (2, 'two')"));
    };
    make(QStringLiteral("a.sdb"));
    make(QStringLiteral("b.sdb"));
    TXScheme scheme;
    // Gives each query a database object and a file of its own, so that a lock on a.sdb cannot
    // hold up B.
    auto source = [&](const QString &Name, const QString &File, const QString &Sql) {
        auto *database = new TXDatabase(&scheme);
        database->SetName(Name + QStringLiteral("Db"));
        database->SetParent(&scheme);
        database->ConnectionParams()->SetText(QStringLiteral("DriverID=SQLite\nDatabase=@") + File);
        auto *query = new TXQuery(&scheme);
        query->SetName(Name);
        query->SetParent(database);
        query->SetSQL(Sql);
        return query;
    };
    TXQuery *a = source(QStringLiteral("A"), QStringLiteral("a.sdb"), QStringLiteral("SELECT * FROM T ORDER BY ID"));
    TXQuery *b = source(QStringLiteral("B"), QStringLiteral("b.sdb"), QStringLiteral("SELECT NAME FROM T WHERE ID = :ID"));
    auto *id = new TXDbParam(&scheme);
    id->SetParamName(QStringLiteral("ID"));
    id->SetParent(b);
    scheme.RunTimePrepareAll();
    // Both are opened once without hindrance, so there is a record set of A to read while its
    // second Open waits. B has to answer OK although its parameter has no value yet.
    ASSERT_EQ(VarToStr(a->Open()), "OK");
    ASSERT_EQ(VarToStr(b->Open()), "OK");

    // another connection keeps a.sdb locked until the served call is done
    TDbConnection holder;
    holder.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + project.filePath("a.sdb")});
    holder.Open();
    // Under SQLite's default journal an exclusive transaction keeps other connections from reading
    // too, so A's next statement has to wait until the COMMIT below.
    holder.Execute(QStringLiteral("BEGIN EXCLUSIVE"));
    std::atomic<bool> readerDone{false};
    std::atomic<int> readerCount{-2};
    QString bName;
    // The helper needs the UI thread for the inner call, and that thread is soon inside A's Open.
    // The call can therefore run only if Open serves others while it waits.
    std::thread helper([&] {
        // runs on the UI thread while it waits inside A's Open
        TDispatcher::Synchronize([&] {
            // B reads from the unlocked file, so the new value takes effect at once: ID 2 is the
            // row 'two'.
            id->SetValue(2);
            bName = VarToStr(b->GetFieldName(QStringLiteral("NAME")));
            // Reads A from a third thread. If Open kept A's lock during its statement, this read
            // would stand still and readerDone would stay false.
            std::thread reader([&] {
                readerCount = VarToInt(a->RecordCount());
                readerDone = true;
            });
            // The wait has a limit and must not be a join: with A's lock held, the reader could
            // finish only after Open, and Open waits for the COMMIT that follows this call. Both
            // would then wait for ever.
            WaitWithoutServing([&] { return readerDone.load(); }, std::chrono::seconds(3));
            // Detached because it may still be running when the time is up. It uses local
            // variables of the test, so the test waits for readerDone once more before it ends.
            reader.detach();
        });
        // Reached only when the served call has returned, so the lock on a.sdb covers B's write
        // and the attempt to read A. After it A's statement can go through.
        holder.Execute(QStringLiteral("COMMIT"));
    });
    // Cannot finish before the helper's COMMIT, so the answer OK also shows that the wait ended
    // well.
    EXPECT_EQ(VarToStr(a->Open()), "OK");
    helper.join();
    EXPECT_EQ(bName, "two") << "B's parameter write ran while A waited";
    EXPECT_TRUE(readerDone.load()) << "A's lock was held across its statement";
    // Lets a late reader finish before the variables it refers to go away.
    EXPECT_TRUE(WaitWithoutServing([&] { return readerDone.load(); }));
    EXPECT_EQ(VarToInt(a->RecordCount()), 2);
    scheme.RunTimeCloseAll();
    SetProjectFolder(QString());
}

} // namespace
