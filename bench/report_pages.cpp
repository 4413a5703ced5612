// Writing a report as PDF from an SQLite table: one page header and one data band of three cells
// bound to the query's fields, 40 rows a page. Writes N pages and then 2N pages (N = 250), prints
// pages per second for each, then ratio=<time for 2N / time for N>; a write linear in the page
// count gives about 2.
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "CoreRegistries.h"
#include "DataSourceRegistration.h"
#include "DbConnection.h"
#include "PDFLibPlatformServices.h"
#include "ProgramMode.h"
#include "ReportRegistration.h"
#include "Strings.h"
#include "UiRegistration.h"
#include "XAlarm.h"
#include "XDatabase.h"
#include "XReport.h"
#include "XReportBands.h"
#include "XReportCell.h"
#include "XReportPage.h"
#include "XScheme.h"
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

namespace {
constexpr int kPages = 250;
constexpr int kRowsPerPage = 40;

// Rebuilds the items table from scratch, because each WriteReport call reuses the same file with a
// different row count. Row 7, for example, holds 7, 'pump 7' and 21.
void FillTable(const QString &File, int Rows)
{
    TDbConnection c;
    c.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + File});
    c.Open();
    c.Execute(QStringLiteral("DROP TABLE IF EXISTS items"));
    c.Execute(QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER)"));
    // One transaction around the whole loop; otherwise SQLite would commit each of the 10000 or
    // 20000 inserts on its own and setup would take far longer.
    c.StartTransaction();
    for (int i = 1; i <= Rows; ++i) {
        TDbParams p;
        p.SetNames({"id"});
        p.SetValue(u"id", i);
        c.Execute(QStringLiteral("INSERT INTO items VALUES (:id, 'pump ' || :id, :id * 3)"), p);
    }
    c.Commit();
}

// Creates a report object with the scheme as its constructor argument, and runs IDDoAfterNew only
// once the name and parent are set. Nothing here deletes the result, so callers just keep the
// pointer while the scheme lives.
template <class T>
T *Add(TXScheme &Scheme, TFmxObject *Parent, const QString &Name)
{
    auto *obj = new T(&Scheme);
    obj->SetName(Name);
    obj->SetParent(Parent);
    GetDesignInterface(obj)->IDDoAfterNew();
    return obj;
}

// Seconds for one SavePDF of Rows rows; the pages written in Pages.
double WriteReport(const QTemporaryDir &Folder, int Rows, int &Pages)
{
    FillTable(Folder.filePath(QStringLiteral("items.sdb")), Rows);
    TXScheme scheme;
    auto *errors = new TXAlarm(&scheme);
    auto *database = new TXDatabase(&scheme);
    database->SetName(QStringLiteral("Database1"));
    database->SetParent(&scheme);
    // The @ stands for the project folder that main sets with SetProjectFolder, so this must name
    // the same file that FillTable has just written.
    database->ConnectionParams()->SetText(QStringLiteral("DriverID=SQLite\nDatabase=@items.sdb"));
    auto *query = new TXQuery(&scheme);
    query->SetName(QStringLiteral("Query1"));
    query->SetParent(database);
    query->SetDatabase(database);
    query->SetSQL(QStringLiteral("SELECT id, name, qty FROM items ORDER BY id"));
    query->SetMaxAffectRecords(Rows);
    auto *report = new TXReport(&scheme);
    report->SetName(QStringLiteral("Report1"));
    report->SetParent(&scheme);
    report->IDDoAfterNew();
    report->SetFileName(QStringLiteral("items"));
    // Errors raised during the write collect in this alarm, whose text is read after SavePDF.
    report->SetAlarmError(errors);
    auto *page = Add<TXReportPage>(scheme, report, QStringLiteral("ReportPage1"));
    auto *header = Add<TXPageHeader>(scheme, page, QStringLiteral("PageHeader1"));
    Add<TXReportCell>(scheme, header->ContentLayout(), QStringLiteral("Title"))->SetValue(QStringLiteral("Stock"));
    auto *band = Add<TXReportDataBand>(scheme, page, QStringLiteral("DataBand1"));
    band->SetHeight(20 + 18);
    band->SetQuery(query);
    // Left edge of the next cell: 0, 160, then 320, which leaves a gap of 10 between cells 150
    // wide.
    int x = 0;
    for (const char *field : {"id", "name", "qty"}) {
        auto *tag = new TXDbTag(&scheme);
        tag->SetName(QStringLiteral("DbTag_") + QString::fromLatin1(field));
        tag->SetFieldName(QString::fromLatin1(field));
        tag->SetParent(query);
        auto *cell = Add<TXReportCell>(scheme, band->ContentLayout(), QStringLiteral("Cell_") + QString::fromLatin1(field));
        cell->SetBounds(x, 0, 150, 18);
        cell->SetDbTag(tag);
        x += 160;
    }
    database->SetConnectParmeters();
    database->Connect();
    // Only SavePDF is timed; filling the table, building the report and connecting are already
    // done.
    const auto start = std::chrono::steady_clock::now();
    report->SavePDF();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // An error goes to stderr and does not stop the run, so check stderr before relying on the
    // printed figures.
    if (!errors->Text().isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(errors->Text()));
    // Read while the scheme still exists, since page is not valid after this function returns.
    Pages = page->PageNo();
    // Close the scheme before returning, as the next call drops and refills the table in the same
    // database file.
    scheme.RunTimeCloseAll();
    return seconds;
}
} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin on construction. A platform
    // already set in the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    SetProgramMode(TProgramMode::pmRunner);
    RegisterRtlClasses();
    RegisterUiClasses();
    RegisterCoreClasses();
    RegisterDataSourceClasses();
    RegisterReportClasses();
    RegisterPdfLibServices();
    QApplication app(argc, argv);
    QTemporaryDir folder;
    SetProjectFolder(folder.path());
    int pagesN = 0, pages2N = 0;
    // Larger than any real time, so the first round always replaces it.
    double n = 1e30, twice = 1e30;
    // Keeps the faster of two rounds for each size, which damps noise from caches and other
    // processes.
    for (int round = 0; round < 2; ++round) {
        n = std::min(n, WriteReport(folder, kPages * kRowsPerPage, pagesN));
        twice = std::min(twice, WriteReport(folder, 2 * kPages * kRowsPerPage, pages2N));
    }
    std::printf("N:  %d pages, %.0f pages/s\n", pagesN, pagesN / n);
    std::printf("2N: %d pages, %.0f pages/s\n", pages2N, pages2N / twice);
    std::printf("ratio=%.2f\n", twice / n);
    UnregisterPdfLibServices();
    return 0;
}
