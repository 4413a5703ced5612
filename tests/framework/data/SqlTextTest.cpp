/*
 * Checks the text handling around statements and connections without opening a database. Three
 * tests feed SQL to the scanners that replace named placeholders, find the one table a SELECT
 * reads, and tell whether a statement may return rows. The fourth turns connection parameter lines
 * into the settings for a Qt driver. Each test runs a table of cases through one function and uses
 * EXPECT with the input as its label, so a failing case is named and the remaining ones still run.
 * The cases share no state, so new ones can be added in any order.
 */
#include "DbDriverMap.h"
#include "DbError.h"
#include "SqlPlaceholders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlTextTest, PlaceholderScan)
{
    struct Case
    {
        const char *sql;
        const char *out;
        // Occurrences has one entry for each replaced placeholder, in order and as spelled, so
        // values can be matched to the question marks. Names holds each parameter once, ignoring
        // case and keeping the first spelling: :A, :b, :a give three occurrences but only the
        // names A and b.
        QStringList occurrences;
        QStringList names;
    };
    // A colon counts only when a letter or underscore follows it in plain SQL. Quoted text,
    // backticks, comments, dollar-quoted blocks, the :: cast and := must pass through unchanged,
    // and a quote that is not closed runs to the end of the text.
    const Case cases[] = {
        {"SELECT * FROM T WHERE ID >= :id", "SELECT * FROM T WHERE ID >= ?", {"id"}, {"id"}},
        {"UPDATE T SET A = :A, B = :b WHERE A = :a", "UPDATE T SET A = ?, B = ? WHERE A = ?", {"A", "b", "a"}, {"A", "b"}},
        {"SELECT ':x', 'it'':s' FROM T WHERE N = :n", "SELECT ':x', 'it'':s' FROM T WHERE N = ?", {"n"}, {"n"}},
        {R"(SELECT "a:b", `c:d` FROM T WHERE X=:x)", R"(SELECT "a:b", `c:d` FROM T WHERE X=?)", {"x"}, {"x"}},
        {"SELECT 1 -- WHERE ID = :ID\nFROM T", "SELECT 1 -- WHERE ID = :ID\nFROM T", {}, {}},
        {"SELECT /* :a */ :b", "SELECT /* :a */ ?", {"b"}, {"b"}},
        {"SELECT x::text, y::  int FROM T WHERE z = :z_1", "SELECT x::text, y::  int FROM T WHERE z = ?", {"z_1"}, {"z_1"}},
        {"SET @a := 1", "SET @a := 1", {}, {}},
        {"SELECT $$ :no $$, $q$ :no $q$, $1 FROM T WHERE a=:yes", "SELECT $$ :no $$, $q$ :no $q$, $1 FROM T WHERE a=?", {"yes"}, {"yes"}},
        {"SELECT '12:30', :_p FROM T", "SELECT '12:30', ? FROM T", {"_p"}, {"_p"}},
        {"SELECT a:1 FROM T", "SELECT a:1 FROM T", {}, {}},   // a digit starts no name
        {"SELECT 'unterminated :x", "SELECT 'unterminated :x", {}, {}},
        {"", "", {}, {}},
    };
    for (const Case &c : cases) {
        const TSqlStatement s = ScanSqlPlaceholders(QString::fromUtf8(c.sql));
        EXPECT_EQ(s.Sql, QString::fromUtf8(c.out)) << c.sql;
        EXPECT_EQ(s.Occurrences, c.occurrences) << c.sql;
        EXPECT_EQ(s.Names, c.names) << c.sql;
    }
}

TEST(SqlTextTest, SingleTableSelects)
{
    struct Case
    {
        const char *sql;
        const char *table; // "" when the rows cannot be written back
    };
    // Only the outer FROM decides: subqueries in the WHERE clause or the select list do no harm,
    // but one in place of the table does. The name comes back as written, with its schema or
    // quotes and without the alias. Joins, DISTINCT, grouping and unions give an empty name, while
    // a JOIN inside a comment is ignored.
    const Case cases[] = {
        {"SELECT * FROM T", "T"},
        {"select id, name from Customers where id = :id order by name", "Customers"},
        {"SELECT * FROM public.t t1 WHERE x IN (SELECT y FROM u)", "public.t"},
        {R"(SELECT * FROM "My Table" AS m LIMIT 5)", R"("My Table")"},
        {"SELECT (SELECT max(x) FROM u) AS m, a FROM T;", "T"},
        {"SELECT * FROM T, U", ""},
        {"SELECT * FROM T JOIN U ON T.a = U.a", ""},
        {"SELECT DISTINCT a FROM T", ""},
        {"SELECT a, count(*) FROM T GROUP BY a", ""},
        {"SELECT a FROM T UNION SELECT a FROM U", ""},
        {"SELECT * FROM (SELECT * FROM T) x", ""},
        {"UPDATE T SET a = 1", ""},
        {"SELECT 1", ""},
        {"SELECT * FROM T -- JOIN U", "T"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SqlSingleTable(QString::fromUtf8(c.sql)), QString::fromUtf8(c.table)) << c.sql;
}

TEST(SqlTextTest, StatementsThatOnlyWrite)
{
    struct Case
    {
        const char *sql;
        bool rows;
    };
    // The first keyword after spaces, brackets and comments decides, and a writing statement
    // counts as returning rows once it has a RETURNING clause; the word inside quotes does not
    // count. After WITH the main statement is judged, so a DELETE inside the WITH part still leads
    // to true when a SELECT follows. An empty text gives true, the answer that does not rule rows
    // out.
    const Case cases[] = {
        {"SELECT * FROM T", true},
        {"  select 1", true},
        {"(SELECT 1) UNION (SELECT 2)", true},
        {"VALUES (1)", true},
        {"PRAGMA table_info(T)", true},
        {"SHOW TABLES", true},
        {"EXECUTE PROCEDURE P", true},
        {"WITH x AS (SELECT 1 AS a) SELECT * FROM x", true},
        {"INSERT INTO T2 (A, B) VALUES (:A, :B)", false},
        {"insert into t select * from u", false},
        {"-- a comment\n/* and more */ UPDATE T SET A = 1", false},
        {"DELETE FROM T WHERE ID = :ID", false},
        {"MERGE INTO T USING U ON T.ID = U.ID WHEN MATCHED THEN UPDATE SET A = 1", false},
        {"REPLACE INTO T VALUES (1)", false},
        {"CREATE TABLE X (A INTEGER)", false},
        {"DROP TABLE X", false},
        {"ALTER TABLE X ADD B TEXT", false},
        {"TRUNCATE TABLE X", false},
        {"WITH x AS (SELECT 1 AS a) INSERT INTO T SELECT a FROM x", false},
        {"WITH x AS (DELETE FROM T RETURNING *) SELECT * FROM x", true},
        {"INSERT INTO T (A) VALUES (1) RETURNING ID", true},
        {"UPDATE T SET A = 'RETURNING' WHERE 1=0", false},
        {"DELETE FROM T RETURNING ID", true},
        {"", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SqlMayReturnRows(QString::fromUtf8(c.sql)), c.rows) << c.sql;
}

TEST(SqlTextTest, DriverMapping)
{
    struct Case
    {
        QStringList lines;
        const char *driver;
        const char *database;
        const char *host;
        int port;
        const char *user;
        const char *options;
    };
    // Keys match in any case, and a port that is not given, or that is folded into the database
    // name, is -1. Firebird over TCP/IP becomes host/port:path in the database name, with the host
    // left empty. ODBC puts everything into the connection string, so host and user stay empty
    // too; a value with special characters goes in braces with } doubled, so a;b}c becomes
    // {a;b}}c}. OSAuthent=Yes replaces the login with Trusted_Connection, even when a user name is
    // given.
    const Case cases[] = {
        {{"DriverID=SQLite", "Database=/p/TEST.sdb", "CharacterSet=utf8", "Password=123"}, "QSQLITE", "/p/TEST.sdb", "", -1, "", ""},
        {{"driverid=pg", "SERVER=db", "Port=5433", "User_Name=u", "Password=p", "Database=plant"}, "QPSQL", "plant", "db", 5433, "u",
         "connect_timeout=5;keepalives=1;keepalives_idle=10;keepalives_interval=5;keepalives_count=3;tcp_user_timeout=15000"},
        {{"DriverID=MySQL", "Server=127.0.0.1", "Database=x", "User_Name=u"}, "QMYSQL", "x", "127.0.0.1", -1, "u",
         "CLIENT_FOUND_ROWS;MYSQL_OPT_CONNECT_TIMEOUT=5;MYSQL_OPT_WRITE_TIMEOUT=30"},
        {{"DriverID=FB", "Database=/d/TEST.FDB", "User_Name=SYSDBA", "CharacterSet=UTF8"}, "QIBASE", "/d/TEST.FDB", "", -1, "SYSDBA", "ISC_DPB_LC_CTYPE=UTF8"},
        {{"DriverID=FB", "Protocol=TCPIP", "Server=10.0.0.5", "Port=3051", "Database=/d/T.FDB"}, "QIBASE", "10.0.0.5/3051:/d/T.FDB", "", -1, "", ""},
        {{"DriverID=ODBC", "ODBCDriver=SQLite3", "Database=/d/x.db"}, "QODBC", "DRIVER={SQLite3};DATABASE=/d/x.db;", "", -1, "",
         "SQL_ATTR_LOGIN_TIMEOUT=5"},
        {{"DriverID=ODBC", "DataSource=plant", "User_Name=u", "Password=a;b}c"}, "QODBC", "DSN=plant;UID=u;PWD={a;b}}c};", "", -1, "",
         "SQL_ATTR_LOGIN_TIMEOUT=5"},
        {{"DriverID=MSSQL", "Server=127.0.0.1", "Database=Northwind", "User_Name=sa", "Password=123"}, "QODBC",
         "DRIVER={FreeTDS};SERVER=127.0.0.1;DATABASE=Northwind;UID=sa;PWD=123;", "", -1, "", "SQL_ATTR_LOGIN_TIMEOUT=5"},
        {{"DriverID=MSSQL", "Server=srv", "Database=N", "OSAuthent=Yes", "User_Name=sa", "ODBCDriver=ODBC Driver 18"}, "QODBC",
         "DRIVER={ODBC Driver 18};SERVER=srv;DATABASE=N;Trusted_Connection=Yes;", "", -1, "", "SQL_ATTR_LOGIN_TIMEOUT=5"},
    };
    for (const Case &c : cases) {
        const TDbConnectSettings s = DbConnectSettings(c.lines);
        // The joined input lines label all six checks, as the loop would otherwise not show which
        // case failed.
        const std::string what = c.lines.join(u' ').toStdString();
        EXPECT_EQ(s.QtDriver, c.driver) << what;
        EXPECT_EQ(s.DatabaseName, c.database) << what;
        EXPECT_EQ(s.HostName, c.host) << what;
        EXPECT_EQ(s.Port, c.port) << what;
        EXPECT_EQ(s.UserName, c.user) << what;
        // The options are compared as one string, so the order of the entries matters as well as
        // their values.
        EXPECT_EQ(s.ConnectOptions, c.options) << what;
    }
    // The table has no password column, so the separate password field gets its own check, for a
    // driver that does not use a connection string.
    EXPECT_EQ(DbConnectSettings({"DriverID=PG", "Password=p"}).Password, "p");

    // An unknown driver and a missing DriverID line take the same path. The expected message is
    // built from what DbParamValue returns for the lines, so one check serves both.
    for (const QStringList &lines : {QStringList{"DriverID=Ora", "Database=x"}, QStringList{"Database=x"}}) {
        try {
            DbConnectSettings(lines);
            ADD_FAILURE() << "no failure for " << lines.join(u' ').toStdString();
        } catch (const EDatabaseError &e) {
            const QString id = DbParamValue(lines, u"DriverID");
            EXPECT_EQ(e.Message(), QStringLiteral("Driver %1 is not available.").arg(id));
        }
    }
}

} // namespace
