// Four threads and the UI thread use one connection at the same time: every statement runs on
// the connection's worker, one after another, and every row arrives.
#include "DbTestSupport.h"
#include "WaitUntil.h"

#include <QTemporaryDir>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 4;
constexpr int kRowsPerThread = 40;

// Creates table T, fills it from kThreads writers while the calling thread reads it through a
// record set, then checks the total and drops it. T must not exist yet in the database that Params
// names.
void Share(const QStringList &Params, const QString &T)
{
    auto c = std::make_shared<TDbConnection>();
    c->SetParams(Params);
    c->Open();
    c->Execute(QStringLiteral("CREATE TABLE %1 (WHO INTEGER, N INTEGER, TXT VARCHAR(40))").arg(T));
    std::atomic<int> done{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // Each thread gets its own copy of w, because the loop variable moves on. The rest is captured
    // by reference, which holds because all threads are joined before this function returns.
    for (int w = 0; w < kThreads; ++w)
        threads.emplace_back([&, w] {
            // An exception leaving a thread function would end the whole program. Caught here it
            // counts as a failure, and done still goes up, without which the reading loop below
            // would never stop.
            try {
                for (int n = 0; n < kRowsPerThread; ++n) {
                    TDbParams p;
                    p.SetNames({"who", "n", "txt"});
                    p.SetValue(u"who", w);
                    p.SetValue(u"n", n);
                    p.SetValue(u"txt", QStringLiteral("thread %1 row %2").arg(w).arg(n));
                    c->Execute(QStringLiteral("INSERT INTO %1 VALUES (:who, :n, :txt)").arg(T), p);
                    TDbParams q;
                    q.SetNames({"who"});
                    q.SetValue(u"who", w);
                    const TDbResult r = c->Execute(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE WHO = :who").arg(T), q);
                    // Only thread w writes rows with WHO = w, so after its insert number n it must
                    // find n + 1 of them, whatever the others do: 1 after n = 0, 40 after n = 39.
                    if (VarToInt(r.Rows.at(0).at(0)) != n + 1)
                        ++failures;
                }
            } catch (const std::exception &) {
                ++failures;
            }
            ++done;
        });
    // the UI thread reads through a record set meanwhile
    TDbRecordSet set(c);
    set.SetSql(QStringLiteral("SELECT * FROM %1").arg(T));
    int reads = 0;
    // The second condition forces at least one read even when the writers finish first.
    while (done.load() < kThreads || reads == 0) {
        set.Open();
        for (set.First(); !set.Eof(); set.Next())
            VarToStr(set.Value(u"TXT"));
        ++reads;
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    // Opened again after the joins, the set must show all 4 x 40 = 160 rows.
    set.Open();
    EXPECT_EQ(set.RecordCount(), kThreads * kRowsPerThread);
    c->Execute(QStringLiteral("DROP TABLE %1").arg(T));
}

TEST(SharedConnectionTest, Sqlite)
{
    QTemporaryDir dir;
    // The database file lies in a fresh directory, so a fixed table name is enough; the PostgreSQL
    // run needs a unique one.
    Share({"DriverID=SQLite", "Database=" + dir.filePath("shared.sdb")}, QStringLiteral("T"));
}

TEST(SharedConnectionTest, Postgres)
{
    const QStringList params = PeerParams(QStringLiteral("postgres"), QStringLiteral("PG"));
    ASSERT_FALSE(params.isEmpty());
    Share(params, UniqueTable("shared"));
}

// A connection freed while other threads have just finished with it joins its worker cleanly.
TEST(SharedConnectionTest, FreedAfterUse)
{
    QTemporaryDir dir;
    for (int round = 0; round < 5; ++round) {
        auto c = std::make_shared<TDbConnection>();
        c->SetParams({"DriverID=SQLite", "Database=" + dir.filePath("freed.sdb")});
        // The thread works on its own copy of the pointer, which is gone once it has been joined.
        // The reset below then drops the last reference, so the connection is destroyed on this
        // thread.
        std::thread t([c] { c->Open(); c->Execute(QStringLiteral("SELECT 1")); });
        t.join();
        c.reset();
    }
}

} // namespace
