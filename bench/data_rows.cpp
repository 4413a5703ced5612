// Reading every field of every row as text: through our connection and record set (the rows read
// into memory by the connection's worker, then walked with First/Next) against a forward-only
// QSqlQuery on the same database, in turns. SQLite on a file, and PostgreSQL when its server can
// be started (tests/peers/postgres-peer). Prints rows per second for each and each backend's
// ratio; the last line, ratio=<ours/QSqlQuery>, is the lower of the two.
#include "DbConnection.h"
#include "DbRecordSet.h"
#include "Variants.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Rows inserted, rows each reader must return, and the dividend of both rates.
constexpr int kRows = 20000;

// Returns the wall time of one call in seconds. The steady clock does not jump when the system
// time is set.
template <typename F>
double Seconds(F &&Run)
{
    const auto start = std::chrono::steady_clock::now();
    Run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Params opens our connection and the Qt fields open the plain one. They have to name the same
// database, since the table filled through the first is read through both.
struct TBackend
{
    const char *Name;
    QStringList Params;  // for TDbConnection
    QString QtDriver;
    QString Host, Database, User, Password;
    int Port = -1;
    QString Table;
};

// Fills the table through our connection, untimed, then reads it five times each way and returns
// our rate over the plain one, so above 1 ours is faster.
double Measure(const TBackend &B)
{
    auto connection = std::make_shared<TDbConnection>();
    connection->SetParams(B.Params);
    connection->SetSilent(true);
    connection->Open();
    connection->Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(B.Table));
    connection->Execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), V DOUBLE PRECISION, "
                                       "QTY INTEGER, NOTE VARCHAR(80))").arg(B.Table));
    // One transaction for all the inserts; otherwise each row would be committed on its own and
    // the filling would take far longer.
    connection->StartTransaction();
    for (int i = 0; i < kRows; ++i) {
        TDbParams p;
        // The names match the placeholders of the INSERT without their colons, and are set before
        // the values that refer to them.
        p.SetNames({"id", "name", "v", "qty", "note"});
        p.SetValue(u"id", i);
        p.SetValue(u"name", QStringLiteral("tag %1").arg(i));
        p.SetValue(u"v", i * 0.25);
        p.SetValue(u"qty", i % 97);
        // Every third row, from 0 on, has a null note: rows 0, 3 and 6 are null, row 1 holds a
        // text. Both readers therefore also turn nulls into text.
        p.SetValue(u"note", i % 3 ? QVariant(QStringLiteral("a note about row %1").arg(i)) : VarNull());
        connection->Execute(QStringLiteral("INSERT INTO %1 VALUES (:id, :name, :v, :qty, :note)").arg(B.Table), p);
    }
    connection->Commit();

    const QString name = QStringLiteral("bench_plain");
    {
        // The handle lives only in this block, so that no copy of it is open when removeDatabase
        // is called.
        QSqlDatabase db = QSqlDatabase::addDatabase(B.QtDriver, name);
        db.setDatabaseName(B.Database);
        db.setHostName(B.Host);
        db.setPort(B.Port);
        db.setUserName(B.User);
        db.setPassword(B.Password);
        if (!db.open())
            std::abort();
    }
    const QString sql = QStringLiteral("SELECT * FROM %1").arg(B.Table);
    // Both ways add the length of every text here. This keeps the conversions from being optimised
    // away, and the printed total covers all five rounds of both.
    qint64 chars = 0;
    double ours = 1e30, theirs = 1e30;
    for (int round = 0; round < 5; ++round) {
        ours = std::min(ours, Seconds([&] {
            // A new record set each round puts opening and loading the rows inside the timing, not
            // only the walk over them.
            TDbRecordSet set(connection);
            set.SetSql(sql);
            set.Open();
            const int fields = set.FieldCount();
            int rows = 0;
            // First comes before the first Eof test, and rows goes up together with Next, so an
            // empty result ends with 0 rows.
            for (set.First(); !set.Eof(); set.Next(), ++rows)
                for (int f = 0; f < fields; ++f)
                    chars += VarToStr(set.Value(f)).size();
            if (rows != kRows)
                std::abort();
        }));
        theirs = std::min(theirs, Seconds([&] {
            QSqlQuery q(QSqlDatabase::database(name));
            // Forward-only tells Qt that no row will be visited again, so it need not keep them.
            // It must be set before exec.
            q.setForwardOnly(true);
            if (!q.exec(sql))
                std::abort();
            const int fields = q.record().count();
            int rows = 0;
            while (q.next()) {
                ++rows;
                for (int f = 0; f < fields; ++f)
                    chars += q.value(f).toString().size();
            }
            // A reader that stopped early would look fast, so a short read ends the program
            // instead of giving a rate.
            if (rows != kRows)
                std::abort();
        }));
    }
    QSqlDatabase::removeDatabase(name);
    connection->Execute(QStringLiteral("DROP TABLE %1").arg(B.Table));
    // 20,000 rows in 0.02 s are 1,000,000 rows/s; against 0.025 s, or 800,000 rows/s, the ratio is
    // 1.25.
    const double oursRate = kRows / ours, theirRate = kRows / theirs;
    std::printf("%s record set: %.0f rows/s\n", B.Name, oursRate);
    std::printf("%s QSqlQuery (forward-only): %.0f rows/s\n", B.Name, theirRate);
    std::printf("%s ratio %.2f (%lld characters read)\n", B.Name, oursRate / theirRate, static_cast<long long>(chars));
    return oursRate / theirRate;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt loads its SQL drivers as plugins, which needs an application object. Nothing is drawn, so
    // the core one is enough.
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    TBackend sqlite{"SQLite", {"DriverID=SQLite", "Database=" + dir.filePath("bench.sdb")}, "QSQLITE", {}, dir.filePath("bench.sdb")};
    sqlite.Table = QStringLiteral("ROWS_BENCH");
    // The SQLite ratio stands as the result until PostgreSQL gives a lower one, so without a
    // server the last line is SQLite's.
    double ratio = Measure(sqlite);

    // PostgreSQL from the tests' peer script, in a state folder of its own
    const QString script = QStringLiteral(XS_SOURCE_DIR "/tests/peers/postgres-peer");
    const QString state = dir.filePath(QStringLiteral("peers"));
    if (QProcess::execute(script, {"start", state}) == 0) {
        QFile env(state + QStringLiteral("/postgres.env"));
        TBackend pg{"PostgreSQL", {"DriverID=PG"}, "QPSQL"};
        // If the settings cannot be read, PostgreSQL is not measured, but the stop below still
        // runs because the server was started.
        if (env.open(QIODevice::ReadOnly)) {
            // Cut at the first equals sign, so the rest of the line is the value whatever it
            // contains. Each known key is stored twice, as a Qt field and as a Params line, so
            // both connections reach the same server.
            for (const QByteArray &line : env.readAll().split('\n')) {
                const int eq = line.indexOf('=');
                const QString key = QString::fromUtf8(line.left(eq)), value = QString::fromUtf8(line.mid(eq + 1));
                if (key == u"host") { pg.Host = value; pg.Params << "Server=" + value; }
                if (key == u"port") { pg.Port = value.toInt(); pg.Params << "Port=" + value; }
                if (key == u"user") { pg.User = value; pg.Params << "User_Name=" + value; }
                if (key == u"password") { pg.Password = value; pg.Params << "Password=" + value; }
                if (key == u"database") { pg.Database = value; pg.Params << "Database=" + value; }
            }
            pg.Table = QStringLiteral("rows_bench");
            // Measure has closed its plain connection by the time it returns, and the server is
            // stopped only afterwards.
            ratio = std::min(ratio, Measure(pg));
        }
        QProcess::execute(script, {"stop", state});
    } else {
        std::printf("PostgreSQL: no server could be started; SQLite only\n");
    }
    std::printf("ratio=%.2f\n", ratio);
    return 0;
}
