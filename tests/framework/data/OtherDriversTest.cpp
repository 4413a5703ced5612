// One smoke test each for ODBC (Debian's SQLite3 ODBC driver, a connection string without a
// data-source entry) and Firebird's embedded engine on a file made with isql-fb.
#include "DbTestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(OtherDriversTest, OdbcWithoutDataSourceEntry)
{
    QTemporaryDir dir;
    TDbConnection c;
    c.SetParams({"DriverID=ODBC", "ODBCDriver=SQLite3", "Database=" + dir.filePath("odbc.db")});
    c.Open();
    EXPECT_EQ(c.QtDriver(), "QODBC");
    CheckStatements(c, QStringLiteral("T"), QStringLiteral("syntax error"));
}

TEST(OtherDriversTest, FirebirdEmbedded)
{
    QTemporaryDir dir;
    // the embedded engine keeps its lock files in the test's folder
    qputenv("FIREBIRD_LOCK", dir.filePath("lock").toLocal8Bit());
    QDir().mkpath(dir.filePath("lock"));
    const QString file = dir.filePath("test.fdb");
    QProcess isql;
    isql.start("isql-fb", {"-q"});
    ASSERT_TRUE(isql.waitForStarted());
    isql.write(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n"
                              "CREATE SEQUENCE GEN_T;\nCOMMIT;\n").arg(file).toUtf8());
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(60000));
    ASSERT_TRUE(QFile::exists(file)) << isql.readAllStandardError().toStdString();

    auto c = std::make_shared<TDbConnection>();
    c->SetParams({"DriverID=FB", "Database=" + file, "User_Name=SYSDBA", "CharacterSet=UTF8"});
    c->Open();
    CheckStatements(*c, QStringLiteral("T"), QStringLiteral("Token unknown"));

    // a sequence fills the appended key first (its plain name quoted as Firebird stores it)
    c->Execute("CREATE TABLE S (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    TDbRecordSet set(c);
    set.SetSql("SELECT * FROM S");
    set.SetGenerator("gen_t", "ID");
    set.Open();
    set.Append();
    set.SetValue(u"NAME", "one");
    set.Post();
    EXPECT_EQ(VarToInt(set.Value(u"ID")), 1);
    EXPECT_EQ(VarToStr(c->Execute("SELECT NAME FROM S WHERE ID = 1").Rows.at(0).at(0)), "one");
}

} // namespace
