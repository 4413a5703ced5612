// The data layer against a PostgreSQL and a MariaDB server on loopback (tests/peers).
#include "DbTestSupport.h"

namespace {

// The list is in the Key=Value form that SetParams takes. Every test here asserts that it is not
// empty before it connects.
QStringList Postgres()
{
    return PeerParams(QStringLiteral("postgres"), QStringLiteral("PG"));
}

QStringList MariaDb()
{
    return PeerParams(QStringLiteral("mariadb"), QStringLiteral("MySQL"));
}

TEST(PostgresTest, Statements)
{
    ASSERT_FALSE(Postgres().isEmpty());
    TDbConnection c;
    c.SetParams(Postgres());
    c.Open();
    EXPECT_EQ(c.QtDriver(), "QPSQL");
    // The last argument is a piece of this server's own wording for bad SQL, so it differs from
    // the one used for MariaDB.
    CheckStatements(c, UniqueTable("t"), QStringLiteral("syntax error"));
    // a placeholder next to a cast, and placeholders in comments, strings and quoted names
    TDbParams p;
    p.SetNames({"a"});
    p.SetValue(u"a", 41);
    // Only the first :a is a parameter, giving 41 + 1 = 42. The cast's double colon, the quoted
    // name "x:y", the literal ':b' and the :c in the comment must reach the server as they stand,
    // for p has no value for them.
    const TDbResult r = c.Execute(QStringLiteral("SELECT :a::int + 1 AS \"x:y\", ':b' AS s -- :c\n"), p);
    ASSERT_EQ(r.Rows.size(), 1u);
    EXPECT_EQ(VarToInt(r.Rows[0][0]), 42);
    EXPECT_EQ(r.Fields[0].Name, "x:y");
    EXPECT_EQ(VarToStr(r.Rows[0][1]), ":b");
}

TEST(PostgresTest, WrongPasswordTextHoldsNoPassword)
{
    QStringList params = Postgres();
    ASSERT_FALSE(params.isEmpty());
    const QString wrong = QStringLiteral("Wrong-Secret-4711");
    // The working password is taken out first, so that the wrong one is the only Password entry.
    params.removeIf([](const QString &l) { return l.startsWith(u"Password="); });
    params << QStringLiteral("Password=") + wrong;
    TDbConnection c;
    c.SetParams(params);
    try {
        c.Open();
        ADD_FAILURE() << "a wrong password connected";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(u"password authentication failed")) << e.Message().toStdString();
        // The server's reason has to survive in the message while the password sent does not.
        EXPECT_FALSE(e.Message().contains(wrong));
    }
    EXPECT_FALSE(c.IsOpen());
    // any text the connection reports has the password taken out
    EXPECT_EQ(c.ErrorText(QStringLiteral("user xs with ") + wrong + QStringLiteral(" failed")), "user xs with **** failed");
}

TEST(PostgresTest, WriteBackWithAndWithoutKey)
{
    ASSERT_FALSE(Postgres().isEmpty());
    CheckWriteBack(Postgres(), UniqueTable("k"), true);
    CheckWriteBack(Postgres(), UniqueTable("n"), false);
    CheckBlobsTellRowsApart(Postgres(), UniqueTable("nk"), QStringLiteral("bytea"));
}

TEST(PostgresTest, SequenceFillsTheAppendedKey)
{
    ASSERT_FALSE(Postgres().isEmpty());
    auto c = std::make_shared<TDbConnection>();
    c->SetParams(Postgres());
    c->Open();
    // The sequence takes the unique table name plus a suffix, so it is as unique as the table.
    const QString t = UniqueTable("s"), seq = t + QStringLiteral("_gen");
    c->Execute(QStringLiteral("CREATE SEQUENCE %1 START 100").arg(seq));
    c->Execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NAME TEXT)").arg(t));
    TDbRecordSet set(c);
    set.SetSql(QStringLiteral("SELECT * FROM %1").arg(t));
    // Only NAME is set below, so the ID read back after each Post can come from nowhere but the
    // sequence: 100, its start, then 101.
    set.SetGenerator(seq, QStringLiteral("ID"));
    set.Open();
    set.Append();
    set.SetValue(u"NAME", "first");
    set.Post();
    EXPECT_EQ(VarToInt(set.Value(u"ID")), 100);
    set.Append();
    set.SetValue(u"NAME", "second");
    set.Post();
    EXPECT_EQ(VarToInt(set.Value(u"ID")), 101);

    // a transaction rolled back (and begun again) leaves no row
    c->StartTransaction();
    // Key 7 sorts before 100: had this row survived, there would be three rows and "second" would
    // not be at index 1.
    c->Execute(QStringLiteral("INSERT INTO %1 VALUES (7, 'gone')").arg(t));
    c->RollbackRetaining();
    // The rollback leaves a transaction open, which the Commit below has to end.
    EXPECT_TRUE(c->InTransaction());
    c->Commit();
    // A second connection sees committed rows only, so it proves that both posted rows were really
    // stored.
    TDbConnection other;
    other.SetParams(Postgres());
    other.Open();
    const TDbResult rows = other.Execute(QStringLiteral("SELECT ID, NAME FROM %1 ORDER BY ID").arg(t));
    ASSERT_EQ(rows.Rows.size(), 2u);
    EXPECT_EQ(VarToStr(rows.Rows[1][1]), "second");
    QStringList tables = other.Tables();
    EXPECT_TRUE(tables.contains(t));
    // PostgreSQL folds unquoted names to lower case, so the column created as ID is reported as
    // id.
    EXPECT_EQ(other.PrimaryIndex(t), QStringList{"id"});
    c->Execute(QStringLiteral("DROP TABLE %1").arg(t));
    // No column owns the sequence, so dropping the table does not take it along.
    c->Execute(QStringLiteral("DROP SEQUENCE %1").arg(seq));
}

TEST(MariaDbTest, Smoke)
{
    ASSERT_FALSE(MariaDb().isEmpty());
    TDbConnection c;
    c.SetParams(MariaDb());
    c.Open();
    // MariaDB is reached through Qt's MySQL driver.
    EXPECT_EQ(c.QtDriver(), "QMYSQL");
    CheckStatements(c, UniqueTable("t"), QStringLiteral("SQL syntax"));
    CheckWriteBack(MariaDb(), UniqueTable("k"), true);
    CheckBlobsTellRowsApart(MariaDb(), UniqueTable("nk"), QStringLiteral("BLOB"));
}

} // namespace
