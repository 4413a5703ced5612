// Scripts drive a database object on PostgreSQL: a transaction rolled back keeps nothing, and a
// wrong password is reported with the server's text and without the password.
#include "DateUtils.h"
#include "DbTestSupport.h"
#include "FormatSettings.h"
#include "Strings.h"
#include "XAlarm.h"
#include "XDatabase.h"
#include "XScheme.h"
#include "XScript.h"
#include "XValue.h"

#include <QTemporaryDir>

namespace {

// The runner's zone is not the server's (UTC): set before Qt reads it.
const bool g_zone = [] {
    // Berlin is an hour ahead of UTC in winter and skips an hour in spring; the two timestamp
    // tests below need both. With a runner on UTC, a time shifted by a wrong conversion could not
    // be told from a kept one.
    qputenv("TZ", "Europe/Berlin");
    // The C library may have read the zone already, so it is told to take the new value of TZ.
    tzset();
    // The value only gives the lambda a constant to initialise. Initialisers of one file run from
    // top to bottom, so the zone is set before the tests below are registered.
    return true;
}();

// A fresh scheme for each test, with one database object, one query under it and an alarm object
// that collects the errors of both. Nothing connects here: a test first sets the connection
// parameters and then calls IRConnect, and the connection is made after that by Connect, by a
// script or by the query's Open.
struct PostgresSource : ::testing::Test
{
    // Must stay the first member: the three objects below take its address in their initialisers,
    // and members are initialised in the order of their declaration.
    TXScheme scheme;
    TXAlarm *errors = new TXAlarm(&scheme);
    TXDatabase *database = new TXDatabase(&scheme);
    TXQuery *query = new TXQuery(&scheme);
    // Lines of the form Name=Value, joined by line breaks where the database object takes them.
    // The tests assert that the list is not empty before they touch the server.
    QStringList params = PeerParams(QStringLiteral("postgres"), QStringLiteral("PG"));

    PostgresSource()
    {
        // The names matter: the scripts address the objects by them, and a reported error starts
        // with "Database1:".
        database->SetName(QStringLiteral("Database1"));
        database->SetParent(&scheme);
        database->SetAlarmError(errors);
        query->SetName(QStringLiteral("Query1"));
        // The query works over the connection of the database it is placed under, so its
        // statements fall into that database's transaction.
        query->SetParent(database);
        query->SetAlarmError(errors);
    }
    // Builds a script, refers it to the query and the database, and runs it once on the calling
    // thread. Results stay in the objects, nothing is returned. An ASSERT leaves only this
    // function, so after a compile error the calling test goes on with its own checks.
    void RunScript(const QString &Code)
    {
        auto *script = new TXScript(&scheme);
        script->SetName(QStringLiteral("Script1"));
        // The casts give the list one element type; with two different pointer types the loop
        // would not compile.
        for (TFmxObject *target : {static_cast<TFmxObject *>(query), static_cast<TFmxObject *>(database)}) {
            auto *ref = new TXObjectRef(&scheme);
            ref->SetRefObject(target);
            ref->SetParent(script);
        }
        script->SetScriptCode(Code);
        // Comes after the references and the code are in place, and before CompileError is asked.
        script->IRAfterRun();
        // Owned from here on, so the script is also freed when the assertion below returns early.
        // It is gone before the query and the database it refers to, which live as long as the
        // fixture.
        std::unique_ptr<TXScript> owned(script);
        ASSERT_FALSE(script->CompileError());
        script->Run();
    }
};

// The insert happens inside a transaction that the script rolls back. A second connection then
// counts the rows, so the check rests on what the server holds and not on what the objects
// believe.
TEST_F(PostgresSource, RolledBackTransactionLeavesNoRow)
{
    ASSERT_FALSE(params.isEmpty());
    database->ConnectionParams()->SetText(params.join(u'\n'));
    // The table lives on the server and not in a temporary folder, so the test drops it itself at
    // the end.
    const QString table = UniqueTable("src");
    database->IRConnect();
    database->Connect();
    // Created before the script starts its transaction: PostgreSQL rolls back CREATE TABLE as
    // well, and the count below would then fail for want of a table.
    database->Connection()->Execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY, NAME TEXT)").arg(table));
    query->SetSQL(QStringLiteral("INSERT INTO %1 VALUES (1, 'gone')").arg(table));
    RunScript(QStringLiteral("begin\n"
                             "  Database1.StrartTransaction;\n"
                             "  Script1.Param1 := Query1.ExecSQL;\n"
                             "  Script1.Param2 := Query1.RecordsAffected;\n"
                             "  Database1.RollbackRetainign;\n"
                             "  Database1.Commit;\n"
                             "end."));
    // The script calls Commit after the rollback, and no transaction may be left open by the pair.
    EXPECT_FALSE(database->Connection()->InTransaction());
    // A connection sees its own uncommitted rows, another one does not; hence a second connection
    // for the count.
    TDbConnection other;
    other.SetParams(params);
    other.Open();
    // COUNT(*) gives one row even for an empty table, so Rows[0][0] exists when the insert is
    // gone.
    EXPECT_EQ(VarToInt(other.Execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).Rows[0][0]), 0);
    other.Execute(QStringLiteral("DROP TABLE %1").arg(table));
}

// One local time is bound to a column without a zone and to one with a zone. Both must come back
// as the same moment, and the first must also hold the runner's clock time.
TEST_F(PostgresSource, TimeStampsKeepTheRunnersClock)
{
    ASSERT_FALSE(params.isEmpty());
    // A December date lies in standard time, which makes the offset 3600 seconds. The 123
    // milliseconds show that the fraction of a second is kept too.
    const QDateTime at(QDate(2026, 12, 19), QTime(16, 34, 34, 123));
    ASSERT_EQ(at.offsetFromUtc(), 3600) << "the runner's zone is Europe/Berlin";
    database->ConnectionParams()->SetText(params.join(u'\n'));
    database->IRConnect();
    database->Connect();
    const std::shared_ptr<TDbConnection> &c = database->Connection();
    const QString table = UniqueTable("ts");
    c->Execute(QStringLiteral("CREATE TABLE %1 (A TIMESTAMP, B TIMESTAMPTZ)").arg(table));
    TDbParams p;
    // The statement uses :a twice but the name is listed once; its one value fills both columns.
    p.SetNames({"a"});
    p.SetValue(u"a", at);
    c->Execute(QStringLiteral("INSERT INTO %1 VALUES (:a, :a)").arg(table), p);
    // The server itself turns A into text for the third column, so no conversion on the client can
    // hide a shift. Had the time been stored as UTC, the text would be 15:34:34.123.
    const TDbResult r = c->Execute(QStringLiteral("SELECT A, B, to_char(A, 'HH24:MI:SS.MS') FROM %1").arg(table));
    ASSERT_EQ(r.Rows.size(), 1u);
    // QDateTime compares moments, so the same moment expressed in another zone would be equal too;
    // the text check below pins the clock time.
    EXPECT_EQ(r.Rows[0][0].toDateTime(), at) << r.Rows[0][0].toDateTime().toString().toStdString();
    EXPECT_EQ(r.Rows[0][1].toDateTime(), at) << r.Rows[0][1].toDateTime().toString().toStdString();
    EXPECT_EQ(VarToStr(r.Rows[0][2]), "16:34:34.123") << "the wall-clock time is stored";
    c->Execute(QStringLiteral("DROP TABLE %1").arg(table));
}

// A time the clock skips when summer time begins (2026-03-29 02:00 to 03:00 in Berlin) is a clock
// time like any other: SQLite keeps its text, a TIMESTAMP its value, a TIMESTAMPTZ the moment the
// server's zone rules give it (standard time, 01:30 UTC); none is stored NULL or empty.
TEST_F(PostgresSource, TimeStampsInTheSkippedHourAreKept)
{
    ASSERT_FALSE(params.isEmpty());
    // Held as a TDateTime and not as a QDateTime, which has no valid local value for 02:30 on that
    // day, as the next line asserts.
    const QVariant stamp = QVariant::fromValue(EncodeDateTime(2026, 3, 29, 2, 30, 0, 250));
    ASSERT_FALSE(QDateTime(QDate(2026, 3, 29), QTime(2, 30)).isValid()) << "the runner's zone skips 02:00 to 03:00";
    // as a moment of the local clock (old files' age, Qt's conversion) it is taken in standard time
    EXPECT_EQ(DateTimeToQDateTime(stamp.value<TDateTime>()), QDateTime(QDate(2026, 3, 29), QTime(3, 30, 0, 250)));
    // Holds the SQLite file. Its path goes into the list below, so the folder has to outlive the
    // loop.
    QTemporaryDir folder;
    // What differs between the two engines, so that one loop body can test both. The %1 in the
    // statements stands for the table name.
    struct Engine
    {
        const char *name;
        QStringList params;
        // The ID column has to fill itself, as neither insert below gives it a value.
        QString create;
        QString read; // the stored values as texts
        // The texts of A and B, the same for both rows the loop writes.
        QStringList expected;
        QString readBack; // A through the query
    };
    const QString table = UniqueTable("dst");
    // Only B on PostgreSQL changes its text, as it is read in UTC: 02:30 taken at +01:00 is 01:30.
    // For the read through the query, SQLite is expected to give its stored text with the
    // milliseconds, PostgreSQL whatever VarToStr makes of the stamp itself.
    const Engine engines[] = {
        {"SQLite",
         {QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + folder.filePath(QStringLiteral("t.sdb"))},
         QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY, A TIMESTAMP, B DATETIME)"),
         QStringLiteral("SELECT A, B FROM %1"),
         {QStringLiteral("2026-03-29 02:30:00.250"), QStringLiteral("2026-03-29 02:30:00.250")},
         QStringLiteral("2026-03-29 02:30:00.250")},
        {"PostgreSQL", params, QStringLiteral("CREATE TABLE %1 (ID serial PRIMARY KEY, A timestamp(3), B timestamptz(3))"),
         QStringLiteral("SELECT to_char(A, 'YYYY-MM-DD HH24:MI:SS.MS'), to_char(B AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS.MS') FROM %1"),
         {QStringLiteral("2026-03-29 02:30:00.250"), QStringLiteral("2026-03-29 01:30:00.250")},
         VarToStr(stamp)},
    };
    // The same database and query objects serve both rounds; new parameters followed by IRConnect
    // and Connect move them to the next engine.
    for (const Engine &e : engines) {
        SCOPED_TRACE(e.name);
        database->ConnectionParams()->SetText(e.params.join(u'\n'));
        database->IRConnect();
        database->Connect();
        // Fetched in each round after Connect, so that it is the connection to this round's
        // engine.
        const std::shared_ptr<TDbConnection> &c = database->Connection();
        c->Execute(e.create.arg(table));
        // The condition is never true: the query opens with its three fields and no rows, which is
        // enough for Append.
        query->SetSQL(QStringLiteral("SELECT ID, A, B FROM %1 WHERE 1=0").arg(table));
        query->IRInitialize();
        ASSERT_EQ(VarToStr(query->Open()), "OK");
        // The first row goes in through the query's own editing, from Append to Post. ID is left
        // unset for the database to fill.
        query->Append();
        query->SetFieldName(QStringLiteral("A"), stamp);
        query->SetFieldName(QStringLiteral("B"), stamp);
        query->Post();
        // and as a parameter's value
        TDbParams p;
        p.SetNames({"t"});
        p.SetValue(u"t", stamp);
        c->Execute(QStringLiteral("INSERT INTO %1 (A, B) VALUES (:t, :t)").arg(table), p);
        const TDbResult r = c->Execute(e.read.arg(table));
        // One row came from Post and one from the INSERT. The count catches a lost row, which the
        // loop below would pass over in silence.
        ASSERT_EQ(r.Rows.size(), 2u);
        // Needs no ORDER BY, as both rows must hold the same texts.
        for (const auto &row : r.Rows)
            EXPECT_EQ((QStringList{VarToStr(row[0]), VarToStr(row[1])}), e.expected);
        query->SetSQL(QStringLiteral("SELECT ID, A, B FROM %1 ORDER BY ID").arg(table));
        ASSERT_EQ(VarToStr(query->Open()), "OK");
        EXPECT_EQ(VarToStr(query->GetFieldName(QStringLiteral("A"))), e.readBack) << "read back as it was written";
        c->Execute(QStringLiteral("DROP TABLE %1").arg(table));
        // Closed before the next round gives the database other parameters.
        query->Close();
    }
}

// If a parameter were sent as text in the current settings, 2.5 would become "2,5" and the date
// "19.12.26". The settings are made as unlike SQL as possible, and the counts show whether the
// values arrived.
TEST_F(PostgresSource, ParametersIgnoreTheFormatSettings)
{
    ASSERT_FALSE(params.isEmpty());
    TFormatSettings comma;
    comma.DecimalSeparator = u',';
    comma.ThousandSeparator = u'.';
    comma.DateSeparator = u'.';
    comma.ShortDateFormat = QStringLiteral("dd.mm.yy");
    // A named object, so that it lives to the end of the test and covers both the parameter writes
    // and the reads.
    TFormatSettingsPin pin(comma);
    database->ConnectionParams()->SetText(params.join(u'\n'));
    database->IRConnect();
    database->Connect();
    const QString table = UniqueTable("m");
    // These values are plain SQL text in the server's notation, so the pinned settings have no
    // part in them.
    database->Connection()->Execute(
        QStringLiteral("CREATE TABLE %1 (V DOUBLE PRECISION, TS TIMESTAMP); INSERT INTO %1 VALUES "
                       "(1.5, '2026-12-20 08:00'), (3.5, '2026-12-20 09:00'), (2.75, '2026-12-18 10:00')")
            .arg(table));
    query->SetSQL(QStringLiteral("SELECT COUNT(*) AS C FROM %1 WHERE V > :V AND TS > :D").arg(table));
    auto *pv = new TXDbParam(&scheme);
    // The parameter names match :V and :D in the statement. Both objects are placed under the
    // query before IRInitialize is called.
    pv->SetParamName(QStringLiteral("V"));
    pv->SetParent(query);
    auto *pd = new TXDbParam(&scheme);
    pd->SetParamName(QStringLiteral("D"));
    pd->SetParent(query);
    query->IRInitialize();
    pv->SetValue(2.5);
    pd->SetValue(QVariant::fromValue(EncodeDate(2026, 12, 19)));
    // V > 2.5 leaves 3.5 and 2.75; the date then drops 2.75, which is from the 18th. One row
    // remains.
    EXPECT_EQ(VarToInt(query->GetFieldName(QStringLiteral("C"))), 1) << errors->Text().toStdString();
    // All three values are above 1.25, and the date again drops the row of the 18th, so two
    // remain. No Open is called: writing the parameter and reading the field must be enough to get
    // the new count.
    pv->SetValue(1.25);
    EXPECT_EQ(VarToInt(query->GetFieldName(QStringLiteral("C"))), 2) << errors->Text().toStdString();
    database->Connection()->Execute(QStringLiteral("DROP TABLE %1").arg(table));
}

// Goes through the places where the failure shows: the alarm text and its history, the database's
// error and the answer of a query. The server's reason must be there, the password must not.
TEST_F(PostgresSource, WrongPasswordIsReportedWithoutIt)
{
    ASSERT_FALSE(params.isEmpty());
    // Too unusual to turn up in a message by chance, so finding it means that the password was
    // copied there.
    const QString wrong = QStringLiteral("Not-The-Password-815");
    QStringList lines = params;
    // The real password line is taken out first, which leaves the wrong one as the only one.
    lines.removeIf([](const QString &l) { return l.startsWith(u"Password="); });
    lines << QStringLiteral("Password=") + wrong;
    database->ConnectionParams()->SetText(lines.join(u'\n'));
    database->IRConnect();
    // Connecting from a script sends the failure to the alarm object, where the checks below look
    // for it.
    RunScript(QStringLiteral("begin Database1.Connect; end."));
    EXPECT_TRUE(errors->Text().startsWith(QStringLiteral("Database1:"))) << errors->Text().toStdString();
    // These are the server's own words, so the check needs a server that answers in English.
    EXPECT_TRUE(errors->Text().contains(QStringLiteral("password authentication failed")));
    EXPECT_TRUE(database->GetError().contains(QStringLiteral("password authentication failed")));
    // The history is searched too, so a message that has since been replaced by a later one is not
    // missed.
    QStringList texts = errors->History();
    texts << database->GetError();
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains(wrong));
    // a query's Open connects first and answers the same failure
    query->SetSQL(QStringLiteral("SELECT 1"));
    // Open does not throw here: it returns "OK" or the text of the error.
    const QString answer = VarToStr(query->Open());
    EXPECT_TRUE(answer.contains(QStringLiteral("password authentication failed"))) << answer.toStdString();
    EXPECT_FALSE(answer.contains(wrong));
}

} // namespace
