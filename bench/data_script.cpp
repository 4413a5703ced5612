// Data work in a script, as a project does it: one TXScript per case on the UI thread, against
// Python's own database modules (sqlite3, psycopg2) doing the same work, timed inside Python, on
// the same database, in turns, best of 5. Cases:
// - 2,000 rows, each Append, SetFieldName twice and Post on an AutoOpen query
//   (SELECT ... WHERE 1=0), each row committed on its own; Python: execute per row, autocommit;
// - 20,000 rows the same way in one transaction (StrartTransaction ... Commit); Python: execute
//   per row, one commit;
// - Open of 100,000 rows (MaxAffectRecords 200000) and a walk with First, Eof and Next summing
//   Length(VarToStr()) of the query's three Db tags; Python: execute, fetchall, len(str()).
// SQLite on a file, PostgreSQL from the tests' peer script (without it the program fails). Start-up
// and connecting are not timed; each side prints what its empty loop of as many turns takes. The
// last line, ratio=<Python's time / ours>, is the lowest case. The sums of the walk differ by the
// whole numbers among the values: Python writes 2.0 where a script's VarToStr writes 2. Arguments
// "SQLite" or "PostgreSQL", and then "each", "one" or "walk", run one backend or one case alone.
#include "DataBench.h"
#include "DbConnection.h"
#include "ObjectText.h"
#include "RunnerLibraries.h"
#include "Variants.h"
#include "XDatabase.h"
#include "XScheme.h"
#include "XScript.h"
#include "XValue.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

constexpr int kEachRows = 2000;
constexpr int kOneRows = 20000;
constexpr int kWalkRows = 100000;
constexpr int kRounds = 5;

// Python's side: connects, then times the case; prints its seconds, its empty loop's seconds and
// the walk's sum.
const char *const kPeer = R"(import sys, time
kind, case, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
if kind == 'sqlite':
    import sqlite3
    conn = sqlite3.connect(sys.argv[4], isolation_level=None)
    mark = '?'
else:
    import psycopg2
    host, port, user, password, database = sys.argv[4:9]
    conn = psycopg2.connect(host=host, port=int(port), user=user, password=password, dbname=database)
    conn.autocommit = True
    mark = '%s'
cur = conn.cursor()
insert = 'INSERT INTO script_bench (NAME, V) VALUES (%s, %s)' % (mark, mark)
start = time.perf_counter()
for i in range(1, n + 1):
    pass
empty = time.perf_counter() - start
total = 0
start = time.perf_counter()
if case == 'each':
    for i in range(1, n + 1):
        cur.execute(insert, ('row %d' % i, i * 0.5))
elif case == 'one':
    if kind == 'sqlite':
        cur.execute('BEGIN')
    else:
        conn.autocommit = False
    for i in range(1, n + 1):
        cur.execute(insert, ('row %d' % i, i * 0.5))
    conn.commit()
else:
    cur.execute('SELECT ID, NAME, V FROM script_walk')
    for row in cur.fetchall():
        total += len(str(row[0])) + len(str(row[1])) + len(str(row[2]))
seconds = time.perf_counter() - start
print('%.6f %.6f %d' % (seconds, empty, total))
)";

struct TBackend
{
    const char *Name;
    QStringList Params;    // the database object's lines
    QStringList PeerArgs;  // after the kind
    QString Kind;          // "sqlite" or "pg"
    QString KeyColumn;     // the table's auto-increment key
};

QString ProjectText(const QStringList &Params)
{
    QString params;
    for (const QString &line : Params)
        params += QStringLiteral("      '%1'\n").arg(QString(line).replace(u"'"_qs, u"''"_qs));
    const QString insert = QStringLiteral(
        "for i := 1 to %1 do begin InsQ.Append; InsQ.SetFieldName(''NAME'', ''row '' + IntToStr(i)); "
        "InsQ.SetFieldName(''V'', i * 0.5); InsQ.Post; end;");
    const auto script = [](const QString &Name, const QString &Code) {
        return QStringLiteral("  object %1: TXScript\n"
                              "    ScriptCode = 'var i, s: Integer; begin %2 end.'\n"
                              "    object %1R1: TXObjectRef\n      RefObject = InsQ\n    end\n"
                              "    object %1R2: TXObjectRef\n      RefObject = Db\n    end\n"
                              "    object %1R3: TXObjectRef\n      RefObject = ReadQ\n    end\n"
                              "    object %1R4: TXObjectRef\n      RefObject = TagId\n    end\n"
                              "    object %1R5: TXObjectRef\n      RefObject = TagName\n    end\n"
                              "    object %1R6: TXObjectRef\n      RefObject = TagV\n    end\n"
                              "    object %1R7: TXObjectRef\n      RefObject = Total\n    end\n"
                              "  end\n")
            .arg(Name, Code);
    };
    const QString empty = QStringLiteral("s := 0; for i := 1 to Empty.Param1 do begin end; Total.Value := s;");
    return QStringLiteral("object Scheme1: TXScheme\n"
                          "  AlarmError = ErrorAlarm\n"
                          "  AlarmInfo = InfoAlarm\n"
                          "  object InfoAlarm: TXAlarm\n  end\n"
                          "  object ErrorAlarm: TXAlarm\n  end\n"
                          "  object Total: TXValue\n    Value = 0\n  end\n"
                          "  object Db: TXDatabase\n"
                          "    ConnectionParams = (\n%1)\n"
                          "    AutoConnect = True\n"
                          "    object InsQ: TXQuery\n"
                          "      SQL = 'SELECT ID, NAME, V FROM script_bench WHERE 1=0'\n"
                          "      Database = Db\n"
                          "      AutoOpen = True\n"
                          "    end\n"
                          "    object ReadQ: TXQuery\n"
                          "      SQL = 'SELECT ID, NAME, V FROM script_walk'\n"
                          "      Database = Db\n"
                          "      MaxAffectRecords = 200000\n"
                          "      object TagId: TXDbTag\n        FieldName = 'ID'\n      end\n"
                          "      object TagName: TXDbTag\n        FieldName = 'NAME'\n      end\n"
                          "      object TagV: TXDbTag\n        FieldName = 'V'\n      end\n"
                          "    end\n"
                          "  end\n")
        .arg(params)
        + script(QStringLiteral("Each"), insert.arg(kEachRows))
        + script(QStringLiteral("One"), QStringLiteral("Db.StrartTransaction; ") + insert.arg(kOneRows) + QStringLiteral(" Db.Commit;"))
        + script(QStringLiteral("Walk"),
                 QStringLiteral("s := 0; ReadQ.Open; ReadQ.First; while not ReadQ.Eof do begin "
                                "s := s + Length(VarToStr(TagId.Value)) + Length(VarToStr(TagName.Value)) "
                                "+ Length(VarToStr(TagV.Value)); ReadQ.Next; end; Total.Value := s;"))
        + script(QStringLiteral("Empty"), empty) + QStringLiteral("end\n");
}

struct TSide
{
    double Best = 1e30, Empty = 1e30;
    qint64 Sum = 0;
};

// Each case's ratio; the lowest is answered.
double Measure(const TBackend &B, const QString &PeerFile, const QString &Only)
{
    QString error;
    std::unique_ptr<TComponent> loaded(DfmTextToObject(ProjectText(B.Params), error));
    auto *scheme = qobject_cast<TXScheme *>(loaded.get());
    if (!scheme)
        Die("project", error);
    auto *database = qobject_cast<TXDatabase *>(scheme->FindComponent(QStringLiteral("Db")));
    const std::shared_ptr<TDbConnection> &connection = database->Connection();
    // the tables first: the query opens at the start of the run
    {
        TDbConnection setup;
        setup.SetParams(B.Params);
        setup.Open();
        setup.Execute(QStringLiteral("DROP TABLE IF EXISTS script_bench"));
        setup.Execute(QStringLiteral("DROP TABLE IF EXISTS script_walk"));
        setup.Execute(QStringLiteral("CREATE TABLE script_bench (%1, NAME VARCHAR(40), V DOUBLE PRECISION)").arg(B.KeyColumn));
        setup.Execute(QStringLiteral("CREATE TABLE script_walk (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), V DOUBLE PRECISION)"));
        setup.Execute(QStringLiteral("INSERT INTO script_walk SELECT n, 'row ' || n, n * 0.5 FROM %1")
                          .arg(B.Kind == u"pg" ? QStringLiteral("generate_series(1, %1) AS s(n)").arg(kWalkRows)
                                               : QStringLiteral("(WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c "
                                                                "WHERE n < %1) SELECT n FROM c)")
                                                     .arg(kWalkRows)));
    }
    StartSchemeRun(*scheme);
    if (!connection->IsOpen())
        Die("no connection", database->GetError());
    auto *out = qobject_cast<TXValue *>(scheme->FindComponent(QStringLiteral("Total")));
    auto *empty = qobject_cast<TXScript *>(scheme->FindComponent(QStringLiteral("Empty")));
    auto *errors = scheme->AlarmError();

    struct TCase
    {
        const char *Title, *Script, *Peer;
        int Rows;
        TSide Ours, Theirs;
    };
    TCase cases[] = {{"rows committed each", "Each", "each", kEachRows},
                     {"rows in one transaction", "One", "one", kOneRows},
                     {"rows opened and walked", "Walk", "walk", kWalkRows}};
    for (int round = 0; round < kRounds; ++round)
        for (TCase &c : cases) {
            if (!Only.isEmpty() && Only != QLatin1String(c.Peer))
                continue;
            const bool writes = c.Rows != kWalkRows;
            if (writes)
                connection->Execute(QStringLiteral("DELETE FROM script_bench"));
            auto *script = qobject_cast<TXScript *>(scheme->FindComponent(QString::fromLatin1(c.Script)));
            c.Ours.Best = std::min(c.Ours.Best, Seconds([&] { script->Run(); }));
            if (!writes)
                c.Ours.Sum = VarToInt(out->Value());
            if (const QStringList failed = errors->History().filter(QStringLiteral("Empty:")) + errors->History().filter(
                    QString::fromLatin1(c.Script) + u':');
                !failed.isEmpty())
                Die("the script failed", failed.join(u'\n'));
            empty->SetParam1(c.Rows);
            c.Ours.Empty = std::min(c.Ours.Empty, Seconds([&] { empty->Run(); }));
            if (writes) {
                const TDbResult count = connection->Execute(QStringLiteral("SELECT COUNT(*) FROM script_bench"));
                if (VarToInt(count.Rows.at(0).at(0)) != c.Rows)
                    Die("rows written", VarToStr(count.Rows.at(0).at(0)) + u' ' + errors->History().join(u'\n'));
                connection->Execute(QStringLiteral("DELETE FROM script_bench"));
            }
            const QStringList figures =
                RunPython(QStringList{PeerFile, B.Kind, QString::fromLatin1(c.Peer), QString::number(c.Rows)} + B.PeerArgs, 3);
            c.Theirs.Best = std::min(c.Theirs.Best, figures[0].toDouble());
            c.Theirs.Empty = std::min(c.Theirs.Empty, figures[1].toDouble());
            c.Theirs.Sum = figures[2].toLongLong();
        }
    double lowest = 1e30;
    for (const TCase &c : cases) {
        if (!Only.isEmpty() && Only != QLatin1String(c.Peer))
            continue;
        const double ratio = c.Theirs.Best / c.Ours.Best;
        lowest = std::min(lowest, ratio);
        std::printf("%s, %d %s: script %.1f ms (empty loop %.2f ms), Python %.1f ms (empty loop %.2f ms)", B.Name, c.Rows,
                    c.Title, c.Ours.Best * 1e3, c.Ours.Empty * 1e3, c.Theirs.Best * 1e3, c.Theirs.Empty * 1e3);
        if (c.Rows == kWalkRows)
            std::printf(", sums %lld and %lld", static_cast<long long>(c.Ours.Sum), static_cast<long long>(c.Theirs.Sum));
        std::printf(", ratio %.3f\n", ratio);
        std::fflush(stdout);
    }
    scheme->RunTimeCloseAll();
    return lowest;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    RegisterRunnerLibraries();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString peerFile = dir.filePath(QStringLiteral("peer.py"));
    WriteFile(peerFile, kPeer);
    const QString file = dir.filePath(QStringLiteral("bench.sdb"));
    const TBackend sqlite{"SQLite", {"DriverID=SQLite", "Database=" + file}, {file}, QStringLiteral("sqlite"),
                          QStringLiteral("ID INTEGER PRIMARY KEY")};
    // one backend ("SQLite", "PostgreSQL") and one case ("each", "one", "walk") when asked
    const QString backend = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const double lite = backend.isEmpty() || backend == u"SQLite" ? Measure(sqlite, peerFile, only) : 1e30;
    if (backend == u"SQLite") {
        std::printf("ratio=%.3f\n", lite);
        return 0;
    }
    const TPostgresPeer server(dir.filePath(QStringLiteral("peers")));
    if (!server.Ready()) {
        std::printf("PostgreSQL: no server could be started\n");
        return 1;
    }
    const TBackend pg{"PostgreSQL", server.Params, {server.Host, server.Port, server.User, server.Password, server.Database},
                      QStringLiteral("pg"), QStringLiteral("ID SERIAL PRIMARY KEY")};
    std::printf("ratio=%.3f\n", std::min(lite, Measure(pg, peerFile, only)));
    return 0;
}
