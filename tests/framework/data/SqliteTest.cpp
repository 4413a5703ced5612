// The data layer on SQLite files in the test's folder.
#include "Clipboard.h"
#include "DbTestSupport.h"
#include "Dispatcher.h"

#include <QTemporaryDir>
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#include <cstddef>
// The sanitizers' allocator answers this; GCC ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

class SqliteTest : public ::testing::Test
{
protected:
    QStringList Params(const QString &File = QStringLiteral("test.sdb")) const
    {
        return {QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + m_dir.filePath(File)};
    }
    std::shared_ptr<TDbConnection> Connect() const
    {
        auto c = std::make_shared<TDbConnection>();
        c->SetParams(Params());
        c->Open();
        return c;
    }
    QTemporaryDir m_dir;
};

TEST_F(SqliteTest, Statements)
{
    auto c = Connect();
    EXPECT_TRUE(c->IsOpen());
    EXPECT_EQ(c->QtDriver(), "QSQLITE");
    CheckStatements(*c, QStringLiteral("T"), QStringLiteral("syntax error"));
    c->Close();
    EXPECT_FALSE(c->IsOpen());
    EXPECT_THROW(c->Execute(QStringLiteral("SELECT 1")), EDatabaseError);
}

TEST_F(SqliteTest, WriteBackWithAndWithoutKey)
{
    CheckWriteBack(Params(), QStringLiteral("K"), true);
    CheckWriteBack(Params(), QStringLiteral("N"), false);
    CheckBlobsTellRowsApart(Params(), QStringLiteral("NK"), QStringLiteral("BLOB"));
}

// What the heap holds in use, in the allocator the build has.
size_t HeapInUse()
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// A closed result holds no rows: what they took is free again (reopening reads them anew).
TEST_F(SqliteTest, CloseGivesTheRowsBack)
{
    auto c = Connect();
    c->Execute(QStringLiteral("CREATE TABLE R (ID INTEGER PRIMARY KEY, NAME TEXT, V REAL)"));
    c->Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                              "INSERT INTO R SELECT i, 'row ' || i, i * 0.5 FROM n"));
    TDbRecordSet set(c);
    set.SetSql(QStringLiteral("SELECT ID, NAME, V FROM R"));
    const size_t before = HeapInUse();
    set.Open();
    ASSERT_EQ(set.RecordCount(), 200000);
    const size_t open = HeapInUse();
    ASSERT_GT(open, before + 20'000'000) << "the rows take room while open";
    set.Close();
    EXPECT_LT(HeapInUse(), before + (open - before) / 10);
    set.Open();
    EXPECT_EQ(set.RecordCount(), 200000);
}

TEST_F(SqliteTest, LastInsertIdFillsTheAppendedKey)
{
    auto c = Connect();
    c->Execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME TEXT)"));
    c->Execute(QStringLiteral("INSERT INTO T (NAME) VALUES ('first')"));
    TDbRecordSet set(c);
    set.SetSql(QStringLiteral("SELECT ID, NAME FROM T"));
    set.SetGenerator(QString(), QStringLiteral("ID"));
    set.Open();
    set.Append();
    set.SetValue(u"NAME", "second");
    set.Post();
    EXPECT_EQ(VarToInt(set.Value(u"ID")), 2);
    // the key found that way identifies the row for the next change
    set.Edit();
    set.SetValue(u"NAME", "2nd");
    set.Post();
    EXPECT_EQ(VarToStr(c->Execute(QStringLiteral("SELECT NAME FROM T WHERE ID = 2")).Rows[0][0]), "2nd");
    // a sequence needs a database that has them
    set.SetGenerator(QStringLiteral("GEN_T"), QStringLiteral("ID"));
    set.Append();
    set.SetValue(u"NAME", "third");
    EXPECT_THROW(set.Post(), EDatabaseError);
    set.Cancel();
}

TEST_F(SqliteTest, CatalogueAndTransactions)
{
    auto c = Connect();
    c->Execute(QStringLiteral("CREATE TABLE ORDERS (NO INTEGER, LINE INTEGER, TXT TEXT, PRIMARY KEY (NO, LINE))"));
    c->Execute(QStringLiteral("CREATE TABLE SEQ (ID INTEGER PRIMARY KEY AUTOINCREMENT)")); // makes sqlite_sequence
    c->Execute(QStringLiteral("CREATE VIEW V AS SELECT * FROM ORDERS"));
    QStringList tables = c->Tables();
    tables.sort();
    EXPECT_EQ(tables, QStringList({"ORDERS", "SEQ"}));
    EXPECT_EQ(c->PrimaryIndex(QStringLiteral("ORDERS")), QStringList({"NO", "LINE"}));
    EXPECT_EQ(c->Columns(QStringLiteral("orders")), QStringList({"NO", "LINE", "TXT"}));
    EXPECT_EQ(c->QuoteIdentifier(QStringLiteral("my col")), "\"my col\"");

    c->StartTransaction();
    EXPECT_TRUE(c->InTransaction());
    EXPECT_THROW(c->StartTransaction(), EDatabaseError);
    c->Execute(QStringLiteral("INSERT INTO ORDERS VALUES (1, 1, 'kept')"));
    c->CommitRetaining();
    EXPECT_TRUE(c->InTransaction());
    c->Execute(QStringLiteral("INSERT INTO ORDERS VALUES (2, 1, 'dropped')"));
    c->RollbackRetaining();
    EXPECT_TRUE(c->InTransaction());
    c->Rollback();
    EXPECT_FALSE(c->InTransaction());
    const TDbResult rows = c->Execute(QStringLiteral("SELECT TXT FROM ORDERS"));
    ASSERT_EQ(rows.Rows.size(), 1u);
    EXPECT_EQ(VarToStr(rows.Rows[0][0]), "kept");

    // a composite key identifies the row
    TDbRecordSet set(c);
    set.SetSql(QStringLiteral("SELECT * FROM ORDERS"));
    set.Open();
    set.Edit();
    set.SetValue(u"TXT", "changed");
    set.Post();
    EXPECT_EQ(VarToStr(c->Execute(QStringLiteral("SELECT TXT FROM ORDERS WHERE NO = 1")).Rows[0][0]), "changed");
    // ExecSql reports rows affected; a statement without rows cannot be opened
    set.SetSql(QStringLiteral("UPDATE ORDERS SET TXT = :t"));
    set.Params().SetValue(u"T", "all");
    EXPECT_EQ(set.ExecSql(), 1);
    EXPECT_EQ(set.RowsAffected(), 1);
    EXPECT_THROW(set.Open(), EDatabaseError);
}

TEST_F(SqliteTest, DriverAndOpenFailures)
{
    TDbConnection c;
    c.SetParams({QStringLiteral("DriverID=Ora"), QStringLiteral("Database=x")});
    try {
        c.Open();
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), "Driver Ora is not available.");
    }
    c.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + m_dir.filePath("no/such/folder/x.sdb")});
    EXPECT_THROW(c.Open(), EDatabaseError);
    EXPECT_FALSE(c.IsOpen());
}

// A call on the UI thread shows the SQL-wait cursor while it runs, unless the connection is
// silent. A helper thread looks at the cursor through the dispatcher, which the waiting UI
// thread serves; the worker only waits for that helper.
TEST_F(SqliteTest, WaitCursorUnlessSilent)
{
    auto c = Connect();
    auto cursorDuringCall = [&] {
        TCursor seen = crDefault;
        c->Run([&](QSqlDatabase &) {
            std::thread helper([&] { TDispatcher::Synchronize([&] { seen = CursorService::GetCursor(); }); });
            helper.join();
        });
        return seen;
    };
    EXPECT_EQ(cursorDuringCall(), crSQLWait);
    EXPECT_EQ(CursorService::GetCursor(), crDefault);
    c->SetSilent(true);
    EXPECT_EQ(cursorDuringCall(), crDefault);
}

} // namespace
