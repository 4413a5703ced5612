// Four threads move through one query at once (as scripts started as tasks do) while its tag's
// links run on the UI thread: the query's own lock keeps the record set whole.
#include "CoreRegistries.h"
#include "DbConnection.h"
#include "Strings.h"
#include "TestSupport.h"
#include "Variants.h"
#include "WaitUntil.h"
#include "XDatabase.h"
#include "XScheme.h"
#include "XValue.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(SharedQuery, FourThreadsNavigateWhileLinksRun)
{
    QTemporaryDir project;
    SetProjectFolder(project.path());
    {
        TDbConnection c;
        c.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + project.filePath("t.sdb")});
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT)"));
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
    tag->SetFieldName(QStringLiteral("NAME"));
    tag->SetParent(query);
    auto *sink = new TXValue(&scheme);
    auto *link = new TXLinkToValue(&scheme);
    link->SetParent(tag);
    link->SetToObject(sink);
    scheme.RunTimePrepareAll();
    database->IRConnect();
    ASSERT_EQ(VarToStr(query->Open()), "OK");

    std::atomic<int> done{0}, failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            try {
                for (int i = 0; i < 50; ++i) {
                    switch ((i + t) % 4) {
                    case 0: query->First(); break;
                    case 1: query->Next(); break;
                    case 2: query->Locate(QStringLiteral("ID"), 1 + (i % 20)); break;
                    default: query->Last(); break;
                    }
                    const int no = VarToInt(query->RecordNo());
                    if (no < 1 || no > 20)
                        ++failures;
                }
            } catch (...) {
                ++failures;
            }
            ++done;
        });
    EXPECT_TRUE(WaitUntil([&] { return done.load() == 4; }));
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(VarToStr(sink->Value()).startsWith(QStringLiteral("row ")));
    scheme.RunTimeCloseAll();
    SetProjectFolder(QString());
}

} // namespace
