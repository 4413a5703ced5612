// Appending rows: an AutoOpen query (SELECT ID, NAME, V FROM T WHERE 1=0) on the UI thread,
// Append, SetFieldName twice and Post per row, against a QSqlQuery prepared once on a connection
// of its own (addBindValue and exec per row), on the same database, in turns, best of 5. Two
// cases per backend: 20,000 rows in one transaction, and 2,000 rows each in a transaction of its
// own. SQLite on a file, PostgreSQL from the tests' peer script (without it the program fails).
// Prints rows per second and each case's ratio; the last line, ratio=<ours/QSqlQuery>, is the
// lower PostgreSQL ratio.
#include "DbConnection.h"
#include "Strings.h"
#include "Variants.h"
#include "XDatabase.h"
#include "XScheme.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Times one call of Run on the monotonic clock, in seconds. Run's result is dropped, so the
// lambdas leave what they produce in captured variables or in the database.
template <typename F>
double Seconds(F &&Run)
{
    const auto start = std::chrono::steady_clock::now();
    Run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One backend described twice: Params for the TXDatabase, the Qt fields for the plain connection.
// Both must lead to the same database, because both ways insert into one table and the rows are
// counted together at the end.
struct TBackend
{
    const char *Name;
    QStringList Params; // the database object's lines
    QString QtDriver;
    QString Host, Database, User, Password;
    // -1 is Qt's own value for no port given, so the driver uses its default.
    int Port = -1;
    // Neither way supplies an ID, so this column definition has to make the database fill it in.
    // The syntax differs per backend.
    QString KeyColumn; // the table's auto-increment key
};

// Exit status 2 marks a failed step, while main returns 1 when PostgreSQL cannot be used.
[[noreturn]] void Die(const char *What, const QString &Text = {})
{
    std::fprintf(stderr, "%s %s\n", What, qPrintable(Text));
    std::exit(2);
}

// Ratio ours/theirs of one case.
double Measure(const TBackend &B, int Rows, bool OneTransaction)
{
    TXScheme scheme;
    auto *database = new TXDatabase(&scheme);
    database->SetName(QStringLiteral("Db"));
    database->SetParent(&scheme);
    database->ConnectionParams()->SetText(B.Params.join(u'\n'));
    database->SetAutoConnect(true);
    auto *query = new TXQuery(&scheme);
    query->SetName(QStringLiteral("Q"));
    query->SetParent(database);
    query->SetAutoOpen(true);
    const std::shared_ptr<TDbConnection> &connection = database->Connection();
    database->IRConnect();
    database->CloseCursor();
    if (!connection->IsOpen())
        Die("no connection", database->GetError());
    const QString table = QStringLiteral("insert_bench");
    // A table left by the case before or by a broken run would spoil the row count checked at the
    // end, so each call starts with a new one.
    connection->Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    connection->Execute(QStringLiteral("CREATE TABLE %1 (%2, NAME VARCHAR(40), V DOUBLE PRECISION)").arg(table, B.KeyColumn));
    // WHERE 1=0 gives the three columns and no rows, so the query starts empty. The table has to
    // exist by now, since opening the query reads its columns.
    query->SetSQL(QStringLiteral("SELECT ID, NAME, V FROM %1 WHERE 1=0").arg(table));
    query->IRInitialize();
    query->IRConnect();
    if (!VarToBool(query->IsOpen()))
        Die("the query did not open");

    const QString name = QStringLiteral("bench_plain");
    {
        // The block ends this handle's life early: removeDatabase below expects no QSqlDatabase
        // object of that connection to be still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(B.QtDriver, name);
        db.setDatabaseName(B.Database);
        db.setHostName(B.Host);
        db.setPort(B.Port);
        db.setUserName(B.User);
        db.setPassword(B.Password);
        if (!db.open())
            Die("plain connection", db.lastError().text());
    }
    const QString names = QStringLiteral("row %1");
    // Both start far above any real time, so the first round always replaces them.
    double ours = 1e30, theirs = 1e30;
    for (int round = 0; round < 5; ++round) {
        // The commits are inside the timed part in both modes. With OneTransaction a single pair
        // encloses all rows; without it every row has its own begin and commit.
        ours = std::min(ours, Seconds([&] {
            if (OneTransaction)
                database->StrartTransaction();
            for (int i = 0; i < Rows; ++i) {
                if (!OneTransaction)
                    database->StrartTransaction();
                // Append starts the row, the two fields are set by name and Post ends it, so the
                // order of these four calls matters. ID is left to the database.
                query->Append();
                query->SetFieldName(QStringLiteral("NAME"), names.arg(i));
                query->SetFieldName(QStringLiteral("V"), i * 0.5);
                query->Post();
                if (!OneTransaction)
                    database->Commit();
            }
            if (OneTransaction)
                database->Commit();
        }));
        // The statement is prepared once per round, inside the timing, and then executed Rows
        // times. Handle and query are local to the lambda, so none is left when the connection is
        // removed.
        theirs = std::min(theirs, Seconds([&] {
            QSqlDatabase db = QSqlDatabase::database(name);
            QSqlQuery q(db);
            if (!q.prepare(QStringLiteral("INSERT INTO %1 (NAME, V) VALUES (?, ?)").arg(table)))
                Die("prepare", q.lastError().text());
            if (OneTransaction)
                db.transaction();
            for (int i = 0; i < Rows; ++i) {
                if (!OneTransaction)
                    db.transaction();
                // Values are bound by position, NAME and then V. After an exec the binding starts
                // again at the first placeholder, so each row needs just these two calls.
                q.addBindValue(names.arg(i));
                q.addBindValue(i * 0.5);
                if (!q.exec())
                    Die("insert", q.lastError().text());
                if (!OneTransaction)
                    db.commit();
            }
            if (OneTransaction)
                db.commit();
        }));
    }
    QSqlDatabase::removeDatabase(name);
    const TDbResult count = connection->Execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    // Five rounds times two ways gives 10 * Rows: 200,000 for the 20,000-row case. A way that lost
    // rows would look fast, so a wrong count ends the program before any rate is printed.
    if (VarToInt(count.Rows.at(0).at(0)) != 10 * Rows)
        Die("rows written", VarToStr(count.Rows.at(0).at(0)));
    connection->Execute(QStringLiteral("DROP TABLE %1").arg(table));
    scheme.RunTimeCloseAll();
    // Rates come from the best round of each way. 20,000 rows in 0.5 s against 0.4 s are 40,000
    // and 50,000 rows/s, ratio 0.8; above 1 the query is the faster one.
    const double oursRate = Rows / ours, theirRate = Rows / theirs;
    const char *mode = OneTransaction ? "one transaction" : "a transaction per row";
    std::printf("%s, %d rows, %s: query %.0f rows/s, QSqlQuery %.0f rows/s, ratio %.3f\n", B.Name, Rows, mode, oursRate,
                theirRate, oursRate / theirRate);
    return oursRate / theirRate;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The same file path goes into Params and into Database, so both ways meet in one file. In
    // SQLite an INTEGER PRIMARY KEY column numbers itself. These results are printed but do not
    // enter the last line.
    const TBackend sqlite{"SQLite", {"DriverID=SQLite", "Database=" + dir.filePath("bench.sdb")}, "QSQLITE", {},
                          dir.filePath("bench.sdb"), {}, {}, -1, QStringLiteral("ID INTEGER PRIMARY KEY")};
    Measure(sqlite, 20000, true);
    Measure(sqlite, 2000, false);

    const QString script = QStringLiteral(XS_SOURCE_DIR "/tests/peers/postgres-peer");
    const QString state = dir.filePath(QStringLiteral("peers"));
    // QProcess::execute gives the script's exit code, or a negative number if it could not start
    // or crashed, so this test catches all of these.
    if (QProcess::execute(script, {"start", state}) != 0) {
        std::printf("PostgreSQL: no server could be started\n");
        return 1;
    }
    TBackend pg{"PostgreSQL", {"DriverID=PG"}, "QPSQL"};
    pg.KeyColumn = QStringLiteral("ID SERIAL PRIMARY KEY");
    QFile env(state + QStringLiteral("/postgres.env"));
    if (!env.open(QIODevice::ReadOnly)) {
        // The server is already running here, so it has to be stopped before leaving.
        QProcess::execute(script, {"stop", state});
        return 1;
    }
    // Each line is split at its first equals sign, so a value may contain more of them. port=5433
    // sets Port to 5433 for Qt and adds Port=5433 to Params. Lines with other keys change nothing.
    for (const QByteArray &line : env.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        const QString key = QString::fromUtf8(line.left(eq)), value = QString::fromUtf8(line.mid(eq + 1));
        if (key == u"host") { pg.Host = value; pg.Params << "Server=" + value; }
        if (key == u"port") { pg.Port = value.toInt(); pg.Params << "Port=" + value; }
        if (key == u"user") { pg.User = value; pg.Params << "User_Name=" + value; }
        if (key == u"password") { pg.Password = value; pg.Params << "Password=" + value; }
        if (key == u"database") { pg.Database = value; pg.Params << "Database=" + value; }
    }
    const double one = Measure(pg, 20000, true);
    const double each = Measure(pg, 2000, false);
    // The server's state lies in the temporary folder, so it is stopped before that folder is
    // removed at the end of main.
    QProcess::execute(script, {"stop", state});
    std::printf("ratio=%.3f\n", std::min(one, each));
    return 0;
}
