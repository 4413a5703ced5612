// Reports written as PDF files from SQLite queries, checked with qpdf and poppler's tools; and
// the preview pages laid into a report view.
#include "TestSupport.h"
#include "FileSizeLimit.h"
#include "ReportTestSupport.h"
#include "CoreRegistries.h"
#include "DbConnection.h"
#include "Environment.h"
#include "Position.h"
#include "Strings.h"
#include "Variants.h"
#include "WaitUntil.h"
#include "XAlarm.h"
#include "XDatabase.h"
#include "XReport.h"
#include "XReportBands.h"
#include "XReportBarcode2D.h"
#include "XReportCell.h"
#include "XReportPage.h"
#include "XReportView.h"
#include "ReportPreviewForm.h"
#include "ScrollBox.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "XEventCommad.h"
#include "XScheme.h"
#include "XScript.h"
#include "XValue.h"
#include "GeneralPDFLibFontSource.h"
#include "../ROro/ToolRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include "PeerProcess.h"
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <thread>
#include <gtest/gtest.h>
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

namespace {

// The output of a tool that must succeed.
QString Tool(const QString &Program, const QStringList &Arguments)
{
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    // After a failure the caller still gets whatever the tool printed, and the same output is in
    // the failure message.
    PeerProcess process(Program, Arguments, {}, true);
    EXPECT_TRUE(process.WaitForFinished(120000)) << Program.toStdString();
    const QByteArray output = process.ReadStdout();
    EXPECT_EQ(process.ExitCode(), 0) << Program.toStdString() << ": " << output.toStdString();
    return QString::fromLocal8Bit(output);
}

// Takes the number after "Pages:" in pdfinfo's output. Without such a line the result is -1, which
// cannot be mistaken for a real count.
int PageCount(const QString &Pdf)
{
    const auto m = QRegularExpression(QStringLiteral("Pages: +(\\d+)")).match(Tool(QStringLiteral("pdfinfo"), {Pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The words of pdftotext -bbox: text, page, left, top (points, from the page's top-left).
struct TWord
{
    QString Text;
    int Page;
    double Left, Top;
};
QList<TWord> Words(const QString &Pdf)
{
    // The final "-" sends the result to standard output, where Tool picks it up, and not to a
    // file.
    const QString boxes = Tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Pdf, QStringLiteral("-")});
    QList<TWord> words;
    // Each page tag raises the counter before the words of that page are reached, so the first
    // page is 1. This relies on the matches coming in text order.
    int page = 0;
    // One pattern finds both kinds of tag, and the page alternative captures nothing. The word's
    // text is taken as it stands in the markup, with no entities decoded.
    static const QRegularExpression line(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">([^<]*)<"));
    for (auto it = line.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page")))
            ++page;
        else
            words.append({m.captured(3), page, m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}

// Every line the alarm showed, oldest first, without the time the history puts before it.
QStringList Lines(TXAlarm *Alarm)
{
    static const QRegularExpression time(QStringLiteral("^\\s*[0-9.]+ "));
    QStringList lines;
    // The line is copied on purpose, since remove() edits it in place.
    for (QString line : Alarm->History())
        lines << line.remove(time);
    return lines;
}

// A report on the table items(id, name, qty) of 60 rows: an A4 page with a page header showing
// "Stock", a data band with a cell per field, a page footer and a report footer.
struct ReportOutput : ::testing::Test
{
    // Declared first and so destroyed last: the folder with the database file and the PDF outlives
    // the scheme that uses them.
    QTemporaryDir project;
    TXScheme scheme;
    TXAlarm *info = NewAlarm(scheme, QStringLiteral("Info"));
    TXAlarm *errors = NewAlarm(scheme, QStringLiteral("Errors"));
    TXDatabase *database = new TXDatabase(&scheme);
    TXQuery *query = new TXQuery(&scheme);
    TXReport *report = new TXReport(&scheme);
    TXReportPage *page = nullptr;
    TXPageHeader *header = nullptr;
    TXReportDataBand *band = nullptr;
    TXPageFooter *footer = nullptr;
    TXReportFooter *summary = nullptr;
    // The band's cells in the order id, name, qty. The tests address them by index, so fields[1]
    // is the name cell.
    QList<TXReportCell *> fields;

    ReportOutput()
    {
        // Set before anything else because "@items.sdb" below is resolved against this folder.
        SetProjectFolder(project.path());
        // The table is filled over a connection of its own, apart from the TXDatabase that the
        // report reads through.
        TDbConnection c;
        c.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + project.filePath("items.sdb")});
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER)"));
        // One transaction for all the rows spares SQLite a disk sync for every insert.
        c.StartTransaction();
        for (int i = 1; i <= 60; ++i) {
            TDbParams p;
            p.SetNames({"id"});
            p.SetValue(u"id", i);
            // The one parameter feeds all three columns: id 7 gives "name7" and quantity 70.
            c.Execute(QStringLiteral("INSERT INTO items VALUES (:id, 'name' || :id, :id * 10)"), p);
        }
        // The commit has to come before database->Connect() below, as another SQLite connection
        // sees committed rows only.
        c.Commit();
        database->SetName(QStringLiteral("Database1"));
        database->SetParent(&scheme);
        database->ConnectionParams()->SetText(QStringLiteral("DriverID=SQLite\nDatabase=@items.sdb"));
        query->SetName(QStringLiteral("Query1"));
        query->SetParent(database);
        query->SetDatabase(database);
        query->SetSQL(QStringLiteral("SELECT id, name, qty FROM items ORDER BY id"));
        report->SetName(QStringLiteral("Report1"));
        report->SetParent(&scheme);
        report->IDDoAfterNew();
        report->SetFileName(QStringLiteral("items"));
        report->SetIOInfo(true);
        report->SetAlarmInfo(info);
        report->SetAlarmError(errors);
        page = Add<TXReportPage>(report, QStringLiteral("ReportPage1"));
        header = Add<TXPageHeader>(page, QStringLiteral("PageHeader1"));
        Cell(header, QStringLiteral("HeaderCell"), QStringLiteral("Stock"), 0);
        band = Add<TXReportDataBand>(page, QStringLiteral("DataBand1"));
        band->SetQuery(query);
        // The cells start at 0, 120 and 240 and are 110 wide, which leaves 10 points between
        // neighbours. Position checks in the tests rely on these numbers.
        int x = 0;
        for (const char *field : {"id", "name", "qty"}) {
            auto *tag = new TXDbTag(&scheme);
            tag->SetName(QStringLiteral("DbTag_") + QString::fromLatin1(field));
            tag->SetFieldName(QString::fromLatin1(field));
            tag->SetParent(query);
            TXReportCell *cell = Cell(band, QStringLiteral("Cell_") + QString::fromLatin1(field), QString(), x);
            cell->SetDbTag(tag);
            fields << cell;
            x += 120;
        }
        footer = Add<TXPageFooter>(page, QStringLiteral("PageFooter1"));
        Cell(footer, QStringLiteral("FooterCell"), QStringLiteral("Page end"), 0);
        summary = Add<TXReportFooter>(page, QStringLiteral("ReportFooter1"));
        Cell(summary, QStringLiteral("SummaryCell"), QStringLiteral("Total"), 0);
        // Connecting is the last step, after the parameters, the query and its tags are in place.
        database->SetConnectParmeters();
        database->Connect();
    }
    ~ReportOutput() override
    {
        // Some tests install a handler that writes into their own local list. Those locals are
        // gone by now, so the handler has to go too.
        SetShellOpenHandler(nullptr);
        // The database is closed while the project folder still exists; the folder is removed when
        // the members are destroyed after this body.
        scheme.RunTimeCloseAll();
        SetProjectFolder(QString());
    }
    template <class T>
    T *Add(TFmxObject *Parent, const QString &Name)
    {
        return AddReportObject<T>(&scheme, Parent, Name);
    }
    TXReportCell *Cell(TXReportBand *Band, const QString &Name, const QString &Value, double X)
    {
        // Cells belong in the band's content layout, not in the band itself. X is counted from the
        // left edge of that layout.
        auto *cell = Add<TXReportCell>(Band->ContentLayout(), Name);
        cell->SetBounds(X, 0, 110, 20);
        // An empty value means "leave the cell alone", which is what the cells bound to a tag
        // need.
        if (!Value.isEmpty())
            cell->SetValue(Value);
        return cell;
    }
    // The report is named "items" without an extension, and the written file gets ".pdf".
    QString Pdf() const { return project.filePath(QStringLiteral("items.pdf")); }
    // The band without its query; its cells keep what they are given.
    void Unbind(int RowCount)
    {
        // Without a query the row count sets the number of passes. The tags are removed as well,
        // so that the values set by a test are the ones printed.
        band->SetQuery(nullptr);
        band->SetRowCount(RowCount);
        for (TXReportCell *cell : fields)
            cell->SetDbTag(nullptr);
    }
};

// Checks one PDF from several sides: its validity, the order of the rows, the repeated header, the
// page count worked out independently from the break rule, and the log lines.
TEST_F(ReportOutput, RowsOfAQueryFlowOverPagesWithTheirHeader)
{
    // The break rule worked out below uses 20 as the height of a row, so that height is confirmed
    // first.
    ASSERT_EQ(band->GetContentHeight(), 20);
    report->SavePDF();
    ASSERT_TRUE(QFile::exists(Pdf())) << Lines(errors).join(QLatin1Char('\n')).toStdString();
    Tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), Pdf()});
    // The A4 page of 595.28 by 841.89 points is expected in whole points.
    EXPECT_TRUE(Tool(QStringLiteral("pdfinfo"), {Pdf()}).contains(QStringLiteral("595 x 842 pts")));

    // The rows in order, the header on every page.
    const QList<TWord> words = Words(Pdf());
    QStringList names;
    QSet<int> stockPages, pages;
    for (const TWord &w : words) {
        pages.insert(w.Page);
        if (w.Text.startsWith(QStringLiteral("name")))
            names << w.Text;
        if (w.Text == QStringLiteral("Stock"))
            stockPages.insert(w.Page);
    }
    QStringList expected;
    for (int i = 1; i <= 60; ++i)
        expected << QStringLiteral("name%1").arg(i);
    EXPECT_EQ(names, expected);
    // Equal sets mean that each page with any text on it also has the header.
    EXPECT_EQ(stockPages, pages);

    // The break rule: a row goes on while it and the page footer fit above the bottom margin.
    const double top = page->GetTopY(), bottom = page->GetBottomY(), row = 20;
    int expectedPages = 1;
    double cursor = top + row + row; // the page header, then the first row
    for (int i = 2; i <= 60; ++i) {
        if (cursor + row + row > bottom) {
            ++expectedPages;
            cursor = top + row; // the page header again
        }
        cursor += row;
    }
    cursor += row; // the page footer in its place
    if (cursor + row > bottom)
        ++expectedPages; // the report footer does not fit
    EXPECT_EQ(PageCount(Pdf()), expectedPages);
    EXPECT_GT(expectedPages, 1);
    // No text below the bottom margin.
    for (const TWord &w : words)
        EXPECT_LT(w.Top, bottom) << w.Text.toStdString();

    const QStringList lines = Lines(info);
    // indexOf gives -1 for a missing line. Requiring the first index to be at least 0 and each
    // later one to be greater proves that all three lines exist and stand in this order.
    const qsizetype prepare = lines.indexOf(QStringLiteral("Report1: Prepare PDF Report "));
    const qsizetype save = lines.indexOf(QStringLiteral("Report1: Save File :") + Pdf());
    const qsizetype made = lines.indexOf(QStringLiteral("Report1: Make PDF  Report "));
    EXPECT_GE(prepare, 0) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(save, prepare);
    EXPECT_GT(made, save);
    // After the walk the page's counter stays at the number of the last page.
    EXPECT_EQ(page->PageNo(), expectedPages);
}

// Covers three cases: a fixed row count, a count of 0 without a query, and a query that returns no
// rows.
TEST_F(ReportOutput, RowCountPassesAndBandsWithoutRows)
{
    Unbind(3);
    fields[1]->SetValue(QStringLiteral("pass"));
    report->SavePDF();
    QList<double> tops;
    for (const TWord &w : Words(Pdf()))
        if (w.Text == QStringLiteral("pass"))
            tops << w.Top;
    ASSERT_EQ(tops.size(), 3);
    // Consecutive passes lie one content height apart, which is 20 points.
    EXPECT_NEAR(tops[1] - tops[0], 20, 0.5);
    EXPECT_NEAR(tops[2] - tops[1], 20, 0.5);
    // The row counter ends one past the last pass: 4 after three rows.
    EXPECT_EQ(band->Row(), 4);

    // A count of 0 with no query still prints the band once, and an information line says that the
    // query is missing.
    band->SetRowCount(0);
    report->SavePDF();
    int passes = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const TWord &w : Words(Pdf()))
        passes += w.Text == QStringLiteral("pass");
    EXPECT_EQ(passes, 1);
    EXPECT_TRUE(Lines(info).contains(QStringLiteral("Report1:DataBand1 Query is Nul")));

    // No row satisfies id < 0, so this is a bound query with an empty result. The page header must
    // still appear, on a single page.
    query->SetSQL(QStringLiteral("SELECT id, name, qty FROM items WHERE id < 0"));
    band->SetQuery(query);
    query->Close();
    fields[1]->SetDbTag(qobject_cast<TXDbTag *>(query->FindComponent(QStringLiteral("DbTag_name"))));
    report->SavePDF();
    int empty = 0;
    for (const TWord &w : Words(Pdf()))
        empty += w.Text == QStringLiteral("Stock");
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(PageCount(Pdf()), 1);
}

// A query that stops at its MaxAffectRecords with rows left says so in one information line, in
// the PDF walk and the preview walk alike; one that read all its rows says nothing.
TEST_F(ReportOutput, AQueryCutAtItsLimitIsOneInformationLine)
{
    auto *view = Add<TXReportView>(&scheme, QStringLiteral("View1"));
    report->SetView(view);
    const QString cut = QStringLiteral("Report1:DataBand1 Query stopped at MaxAffectRecords ");
    // A limit of 60 equals the number of rows, so nothing is cut and nothing is logged. A limit of
    // 0 also yields all 60 rows, and 100 is never reached.
    const struct
    {
        int Limit, Rows;
        bool Cut;
    } cases[] = {{25, 25, true}, {60, 60, false}, {0, 60, false}, {100, 60, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Limit);
        // The query is closed first, so that the walks below open it under the new limit.
        query->Close();
        query->SetMaxAffectRecords(c.Limit);
        const QStringList expected = c.Cut ? QStringList(cut + QString::number(c.Limit)) : QStringList();
        // Clearing the history keeps the lines of one walk from being counted in the next. It is
        // done again before the preview for the same reason.
        info->ResetState();
        report->SavePDF();
        int names = 0;
        for (const TWord &w : Words(Pdf()))
            names += w.Text.startsWith(QStringLiteral("name"));
        EXPECT_EQ(names, c.Rows);
        EXPECT_EQ(Lines(info).filter(QStringLiteral("Query stopped")), expected);
        info->ResetState();
        report->PreviewVIW();
        EXPECT_EQ(Lines(info).filter(QStringLiteral("Query stopped")), expected);
    }
}

// A page header showing its page number, set by the header's OnBeforePrint as a script would:
// every file counts its pages from 1, however often the report is written.
TEST_F(ReportOutput, EveryWriteNumbersItsPagesFromOne)
{
    // At 37 rows to a page, 100 rows make three pages: 37 + 37 + 26.
    Unbind(100);
    auto *number = qobject_cast<TXReportCell *>(scheme.FindComponent(QStringLiteral("HeaderCell")));
    ASSERT_NE(number, nullptr);
    // The footer's usual text is "Page end". It is replaced so that the word "Page" comes from the
    // header alone.
    qobject_cast<TXReportCell *>(scheme.FindComponent(QStringLiteral("FooterCell")))->SetValue(QStringLiteral("End"));
    // The handler runs before each header is printed, when PageNo() already holds the number of
    // the page being started.
    header->SetOnBeforePrint(TXLangEvent(nullptr, [this, number] {
        number->SetValue(QStringLiteral("Page ") + QString::number(page->PageNo()));
    }));
    // The second write is the real check: a counter that was not set back would go on from the
    // first file's last number.
    for (int write = 1; write <= 2; ++write) {
        SCOPED_TRACE(write);
        report->SavePDF();
        const int pages = PageCount(Pdf());
        ASSERT_GE(pages, 3);
        // "page of the file:number printed" for each "Page n" found.
        const QList<TWord> words = Words(Pdf());
        QStringList numbers;
        // Each "Page" is paired with the word after it, so the loop stops one word before the end.
        for (qsizetype i = 0; i + 1 < words.size(); ++i)
            if (words[i].Text == QStringLiteral("Page"))
                numbers << QString::number(words[i].Page) + QLatin1Char(':') + words[i + 1].Text;
        QStringList expected;
        // arg() replaces both markers with the same number, giving "1:1", "2:2" and so on.
        for (int i = 1; i <= pages; ++i)
            expected << QStringLiteral("%1:%1").arg(i);
        EXPECT_EQ(numbers, expected);
        EXPECT_EQ(page->PageNo(), pages);
    }
}

// Cells placed directly on the page use page coordinates, while cells in a band are shifted by the
// left margin and the current cursor. Fill, outline and gap are then checked on the same output.
TEST_F(ReportOutput, CellsFillSidesGapsAndPlaces)
{
    Unbind(1);
    TXReportCell *filled = fields[0];
    filled->SetValue(QStringLiteral("filled"));
    filled->Fill()->SetKind(TBrushKind::Solid);
    // The colour is alpha, red, green, blue: opaque green. The pixel check below expects the same
    // value.
    filled->Fill()->SetColor(0xFF00FF00);
    TXReportCell *framed = fields[1];
    framed->SetValue(QStringLiteral("Gapped"));
    framed->SetValueAlignH(TTextAlign::Leading);
    framed->Stroke()->SetKind(TBrushKind::None);
    fields[2]->SetValue(QStringLiteral("Plain"));
    fields[2]->SetValueAlignH(TTextAlign::Leading);
    auto *onPage = Add<TXReportCell>(page, QStringLiteral("Placed"));
    onPage->SetBounds(300, 600, 100, 20);
    onPage->SetValueAlignH(TTextAlign::Leading);
    report->SavePDF();
    QList<TWord> words = Words(Pdf());
    // Searches words by reference, so the same helper works on the second file once words is
    // assigned again. A missing text gives a word at 0, 0, which the position checks then reject.
    auto find = [&](const QString &Text) {
        for (const TWord &w : words)
            if (w.Text == Text)
                return w;
        return TWord{};
    };
    // The top margin of 28.35 plus the 20-point header puts the first row at 48.35.
    const double cursor = page->GetTopY() + 20; // below the page header's content
    EXPECT_NEAR(find(QStringLiteral("Placed")).Left, 300, 1.5) << "on the page: its own place";
    EXPECT_NEAR(find(QStringLiteral("Placed")).Top, 600, 3);
    // The third cell lies at 240 in its band, so its text is expected at 240 + 28.35 = 268.35.
    EXPECT_NEAR(find(QStringLiteral("Plain")).Left, 240 + page->GetTopX(), 1.5) << "in a band: plus margin";
    EXPECT_NEAR(find(QStringLiteral("Plain")).Top, cursor, 3) << "and cursor";
    // The left edge of the same text before the gap is set. A GapX of 5 must then move it right by
    // 5 points.
    const double plainLeft = find(QStringLiteral("Gapped")).Left;

    framed->SetGapX(5);
    report->SavePDF();
    words = Words(Pdf());
    EXPECT_NEAR(find(QStringLiteral("Gapped")).Left - plainLeft, 5, 0.6);

    // Pixels: the solid fill, no outline where the stroke is none.
    const QString png = project.filePath(QStringLiteral("page"));
    // At 72 dpi one pixel is one point, so positions in the report can be used directly as pixel
    // positions.
    Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                      QStringLiteral("-singlefile"), Pdf(), png});
    const QImage image(png + QStringLiteral(".png"));
    ASSERT_FALSE(image.isNull());
    const int x0 = int(page->GetTopX()), y0 = int(cursor);
    EXPECT_EQ(image.pixel(x0 + 3, y0 + 3), 0xFF00FF00u);
    // Follows one column of pixels through the middle of the framed cell, from just above it to
    // just below. The text is short and left-aligned, so a dark pixel here could only come from an
    // outline.
    for (int y = y0 - 1; y <= y0 + 21; ++y) // the framed cell's edges: stroke none, no line
        EXPECT_EQ(qGray(image.pixel(x0 + 120 + 60, y)), 255) << y;
}

// The first half sends an oversized report footer to a new page, and the second fills pages with
// tall rows.
TEST_F(ReportOutput, FootersStartNewPagesAndTallBandsStayAboveTheMargin)
{
    Unbind(1);
    // The band is 780 high with 760 of content. On page one the header, one row and the page
    // footer leave the cursor at 88.35, and 88.35 + 760 passes the bottom at 813.54. On a fresh
    // page 28.35 + 760 = 788.35 still fits, hence two pages.
    summary->SetHeight(20 + 760);
    ASSERT_EQ(summary->GetContentHeight(), 760); // its content does not fit below the first page's rows
    report->SavePDF();
    EXPECT_EQ(PageCount(Pdf()), 2);
    for (const TWord &w : Words(Pdf())) {
        if (w.Text == QStringLiteral("Total"))
            EXPECT_EQ(w.Page, 2);
        if (w.Text == QStringLiteral("Stock"))
            EXPECT_EQ(w.Page, 1) << "no page header after a footer's break";
    }

    // A 100-point band without page header or footer never draws below the bottom margin.
    delete header;
    // The page forgets bands that are destroyed, so the next save walks the data band alone. The
    // fixture's three pointers must not be used after this.
    delete footer;
    delete summary;
    // The 785 points between the margins hold seven rows of 100, so 40 rows cross several page
    // breaks.
    band->SetRowCount(40);
    band->SetHeight(120);
    fields[0]->SetValue(QStringLiteral("tall"));
    report->SavePDF();
    int rows = 0;
    for (const TWord &w : Words(Pdf()))
        if (w.Text == QStringLiteral("tall")) {
            // Counting the rows as well as checking their place shows that none was dropped at a
            // break.
            ++rows;
            EXPECT_LT(w.Top + 20, page->GetBottomY());
        }
    EXPECT_EQ(rows, 40);
}

// One code per row is drawn from the query's name field, then counted in the PDF and read back
// from the rendered page.
TEST_F(ReportOutput, BarcodesAreOnePicturePerValueAndDecode)
{
    band->SetQuery(query);
    query->SetSQL(QStringLiteral("SELECT id, name, qty FROM items WHERE id <= 3 ORDER BY id"));
    auto *code = Add<TXReportBarcode2D>(band->ContentLayout(), QStringLiteral("Code1"));
    // The qty cell ends at 240 + 110 = 350, so a code at 360 stays clear of it.
    code->Position()->SetPoint(TPointF(360, 0));
    code->SetHeight(60);
    // Of these 90 points, 70 are content. The positions worked out below step down by 70 for each
    // row.
    band->SetHeight(90);
    TXDbTag *name = fields[1]->DbTag();
    // The handler runs again for each row, when the tag already holds that row's name.
    code->SetOnBeforePrint(TXLangEvent(nullptr, [code, name] { code->SetValue(name->GetValue()); }));
    report->SetVisible(false); // as at run time: the pictures are taken all the same
    report->SavePDF();
    ASSERT_TRUE(QFile::exists(Pdf())) << Lines(errors).join(QLatin1Char('\n')).toStdString();
    const QString images = Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Pdf()});
    // pdfimages prints two heading lines before its entries, so the number of lines less 2 is the
    // number of pictures.
    EXPECT_EQ(images.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() - 2, 3) << images.toStdString();

    const QString png = project.filePath(QStringLiteral("codes"));
    // At 144 dpi a point is two pixels, which is the factor of 2 in the positions below.
    Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"),
                                      QStringLiteral("-singlefile"), Pdf(), png});
    const QImage image = QImage(png + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
    QStringList decoded;
    for (int row = 0; row < 3; ++row) {
        // For the first row this gives (28.35 + 20) * 2 = 96.69 down and (28.35 + 360) * 2 =
        // 776.69 across. Each further row lies 140 pixels lower.
        const double top = (page->GetTopY() + 20 + row * 70) * 2, left = (page->GetTopX() + 360) * 2;
        // The 60-point code is 120 pixels high; the cut adds 10 pixels on each side, so the code
        // has a light border around it.
        const QImage part = image.copy(int(left) - 10, int(top) - 10, 140, 140);
        // The view merely points into part, so part must live until the code has been read. The
        // line length is passed along because QImage may pad its lines to a multiple of four
        // bytes.
        const ZXing::ImageView view(part.constBits(), part.width(), part.height(), ZXing::ImageFormat::Lum,
                                    int(part.bytesPerLine()));
        const ZXing::Result result = ZXing::ReadBarcode(view);
        // A code that cannot be read becomes an empty string in its own place, so the comparison
        // shows which row failed.
        decoded << (result.isValid() ? QString::fromStdString(result.text()) : QString());
    }
    EXPECT_EQ(decoded, QStringList({"name1", "name2", "name3"}));
}

// Codes of names in several scripts, 48 points large as operators print them: each is pictured
// at one pixel per module, a JPEG of at most 1.6 KB, and every code of the first page is read
// back by zbar from the page drawn at 300 dpi by poppler and by Ghostscript.
TEST_F(ReportOutput, BarcodesAreModulePicturesThatDecodeInEveryScript)
{
    const QStringList scripts = {QStringLiteral("Pumpe Größe Ölkühler"), QStringLiteral("Şişli pompa ığdır"),
                                 QStringLiteral("Насос подачи №3"), QStringLiteral("Αντλία νερού"),
                                 QStringLiteral("給水ポンプ 東京"), QStringLiteral("\U0001F600 pump")};
    QStringList names;
    // The names go through the six scripts in turn, and the number at the end makes each of them
    // different.
    for (int i = 1; i <= 30; ++i)
        names << scripts[i % scripts.size()] + QStringLiteral(" #%1").arg(i);
    Unbind(int(names.size()));
    delete header;
    delete footer;
    delete summary;
    auto *code = Add<TXReportBarcode2D>(band->ContentLayout(), QStringLiteral("Code1"));
    code->Position()->SetPoint(TPointF(340, 0));
    code->SetHeight(48);
    // The band has 50 points of content under its 20-point header part, just enough for a code of
    // 48.
    band->SetHeight(20 + 50);
    TXReportCell *number = fields[0];
    // The handler keeps its own copy of the names. Row() is 1 on the first pass, so it is reduced
    // by one to index the list. The printed "#n" tells later which name belongs to which row.
    band->SetOnBeforePrint(TXLangEvent(nullptr, [this, code, number, names] {
        code->SetValue(names.value(band->Row() - 1));
        number->SetValue(QStringLiteral("#%1").arg(band->Row()));
    }));
    report->SavePDF();
    ASSERT_TRUE(QFile::exists(Pdf())) << Lines(errors).join(QLatin1Char('\n')).toStdString();

    // pdfimages -list: page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    QList<int> widths, expectedWidths;
    // The expected width comes from a separate barcode object given the same name, whose bitmap
    // has one pixel per module.
    for (const QString &name : names) {
        TXReportBarcode2D modules;
        modules.SetValue(name);
        expectedWidths << modules.QRCodeBitmap()->Width();
    }
    // Drops the two heading lines of the list.
    const QStringList images = Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Pdf()})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                   .mid(2);
    for (const QString &line : images) {
        // The columns are padded with spaces. simplified() reduces each run to one, so the fields
        // can be taken by index: 3 and 4 are width and height, 14 is the size.
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        // Guards the access to field 14 below.
        ASSERT_GE(f.size(), 15) << line.toStdString();
        widths << f[3].toInt();
        EXPECT_EQ(f[3], f[4]) << line.toStdString();
        const QString size = f[14];
        // The size ends in a unit letter, which is cut off before the number is read. "1.5K"
        // becomes 1536 bytes, below the limit of 1638.4.
        const double bytes = size.chopped(1).toDouble() * (size.endsWith(QLatin1Char('K')) ? 1024 : 1);
        EXPECT_LE(bytes, 1.6 * 1024) << line.toStdString();
    }
    // Both lists are sorted so that the order in which the pictures are listed does not matter.
    std::sort(widths.begin(), widths.end());
    std::sort(expectedWidths.begin(), expectedWidths.end());
    EXPECT_EQ(widths, expectedWidths) << "one pixel per module";

    QStringList firstPage;
    // On the first page the printed "#7" leads back to names[6]. The codes themselves are pictures
    // and add no words.
    for (const TWord &w : Words(Pdf()))
        if (w.Page == 1 && w.Text.startsWith(QLatin1Char('#')))
            firstPage << names.value(w.Text.mid(1).toInt() - 1);
    // Between the margins there is room for 15 rows of 50 points, and at least 14 are required so
    // that the comparison is not made on a nearly empty page.
    ASSERT_GE(firstPage.size(), 14);
    // The codes read from the picture are sorted too, so the order in which they are found plays
    // no part.
    firstPage.sort();
    const QString png = project.filePath(QStringLiteral("codes"));
    Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                      QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"), Pdf(), png});
    QStringList decoded = ReadCodes(png + QStringLiteral(".png"));
    decoded.sort();
    EXPECT_EQ(decoded, firstPage) << "poppler";
    // This second rendering is done only if Ghostscript is available. Its picture gets a name of
    // its own beside poppler's.
    if (HavePeer(QStringLiteral("gs"), "ghostscript")) {
        Tool(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                                    QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r300"),
                                    QStringLiteral("-dFirstPage=1"), QStringLiteral("-dLastPage=1"),
                                    QStringLiteral("-sOutputFile=") + png + QStringLiteral("-gs.png"), Pdf()});
        decoded = ReadCodes(png + QStringLiteral("-gs.png"));
        decoded.sort();
        EXPECT_EQ(decoded, firstPage) << "Ghostscript";
    }
}

// Two failures are provoked: a target folder that does not exist, and a report without any page.
TEST_F(ReportOutput, FailuresGoToTheErrorAlarm)
{
    report->SetFilePath(QStringLiteral("@missing/folder"));
    report->SavePDF();
    ASSERT_FALSE(Lines(errors).isEmpty());
    EXPECT_TRUE(Lines(errors).last().startsWith(QStringLiteral("Report1:")));
    EXPECT_FALSE(Lines(info).contains(QStringLiteral("Report1: Make PDF  Report ")));

    // A lone "@" points back to the project folder itself, so the next error cannot come from the
    // path.
    report->SetFilePath(QStringLiteral("@"));
    delete page;
    // The page is gone, so the fixture's pointer is cleared with it.
    page = nullptr;
    report->SavePDF();
    EXPECT_EQ(Lines(errors).last(), QStringLiteral("Report1:xx"));
}

// A paper no PDF page can have is one error line naming its size, and no file.
TEST_F(ReportOutput, PaperOutsideThePagesBoundsIsOneErrorLineAndNoFile)
{
    // Heights are in centimetres. 600 cm is 6000 mm or 17007.9 points, above the upper bound of
    // 14400, while zero and the negative height lie below the lower bound of 3.
    const struct
    {
        float Height;
        const char *Size;
    } papers[] = {{0, "595.276 x 0"}, {-29.7f, "595.276 x -841.89"}, {600, "595.276 x 17007.9"}};
    for (const auto &paper : papers) {
        SCOPED_TRACE(paper.Height);
        // Both alarms are emptied in each round, because the error list is compared as a whole.
        errors->ResetState();
        info->ResetState();
        page->SetPaperHeight(paper.Height);
        report->SavePDF();
        EXPECT_FALSE(QFile::exists(Pdf()));
        EXPECT_EQ(Lines(errors), QStringList(QStringLiteral("Report1:The page size %1 pt is outside the 3 to 14400 points "
                                                            "a page side may have.")
                                                 .arg(QLatin1String(paper.Size))));
        EXPECT_FALSE(Lines(info).join(QLatin1Char('\n')).contains(QStringLiteral("Save File")));
        EXPECT_FALSE(Lines(info).contains(QStringLiteral("Report1: Make PDF  Report ")));
    }
}

// A file the disk cannot take is one error line with the system's reason; the file written
// before stays as it was, and no success is logged.
TEST_F(ReportOutput, AFullDiskIsTheSystemsReasonAndKeepsTheFileBefore)
{
    report->SavePDF();
    QFile before(Pdf());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray written = before.readAll();
    before.close();
    info->ResetState();
    // A hundred unbound rows make a different report from the first one, so unchanged bytes
    // afterwards prove that the old file was kept.
    Unbind(100);
    {
        // The limit lasts for this block only. It must be lifted before the files are read and
        // compared.
        const TFileSizeLimit limit(4096);
        report->SavePDF();
    }
    EXPECT_EQ(Lines(errors), QStringList(QStringLiteral("Report1:Cannot write file \"%1\". File too large").arg(Pdf())));
    EXPECT_FALSE(Lines(info).join(QLatin1Char('\n')).contains(QStringLiteral("Save File")));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_TRUE(before.readAll() == written);
    // Hidden files are listed as well, so a partly written file left behind under a name starting
    // with "items" would show up here.
    EXPECT_EQ(QDir(project.path()).entryList({QStringLiteral("items*")}, QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("items.pdf"), QStringLiteral("items.sdb")}));
}

TEST_F(ReportOutput, NoUsableFontIsOneErrorLineAndNoFile)
{
    QTemporaryDir noFonts;
    // The font roots are shared by the whole process. They are set back right after the save and
    // before the first check, since a failing ASSERT leaves the test early and would pass the
    // empty folder on to later tests.
    TpdfGeneralPDFLibInitializer::SetDefaultFontRoots({noFonts.path()});
    report->SavePDF();
    TpdfGeneralPDFLibInitializer::SetDefaultFontRoots({});
    EXPECT_FALSE(QFile::exists(Pdf()));
    const QStringList lines = Lines(errors);
    // The checks below read lines[0], so the number of lines must be settled first.
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Report1:No usable TrueType font for \"Arial\"")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(noFonts.path()));
    EXPECT_FALSE(Lines(info).contains(QStringLiteral("Report1: Make PDF  Report ")));
}

// As a task, PreviewPDF returns before the file exists, yet the walk through the report must still
// happen on the UI thread. Only the handler call and the log line tell when the work is done, so
// the test waits for both.
TEST_F(ReportOutput, PreviewPdfAsATaskPreparesOnTheUIThreadAndOpensTheFile)
{
    QStringList opened;
    // The handler records the target that would be opened.
    SetShellOpenHandler([&opened](TShellOpenKind, const QString &Target) { opened << Target; });
    // Atomic because the handler below would write to it from another thread in exactly the case
    // this test is meant to catch.
    std::atomic<bool> walkedOnUiThread{true};
    page->SetOnBeforePrint(TXLangEvent(nullptr, [&] {
        if (QThread::currentThread() != qApp->thread())
            walkedOnUiThread = false;
    }));
    report->SetWithTask(true);
    report->PreviewPDF();
    EXPECT_FALSE(QFile::exists(Pdf())) << "the call returns before the file is written";
    ASSERT_TRUE(WaitUntil([&] { return opened.size() == 1; }));
    EXPECT_TRUE(QFile::exists(Pdf()));
    EXPECT_EQ(opened[0], Pdf());
    EXPECT_TRUE(walkedOnUiThread);
    // This line has a single space before "Report", unlike the one SavePDF logs. It is waited for
    // separately, as it need not be there when the file is opened.
    EXPECT_TRUE(WaitUntil([&] { return Lines(info).contains(QStringLiteral("Report1: Make PDF Report ")); }));
    Tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), Pdf()});
}

// The preview is compared with the PDF of the same report: both must come to the same number of
// pages.
TEST_F(ReportOutput, PreviewIntoAViewCopiesEveryRow)
{
    // No view is set yet, so this call must end in an error line.
    report->PreviewVIW();
    EXPECT_EQ(Lines(errors).last(), QStringLiteral("Report1: No Selected  Report View."));
    auto *view = Add<TXReportView>(&scheme, QStringLiteral("View1"));
    report->SetView(view);
    // The second page holds nothing but a report header, so it adds one page to the preview and to
    // the PDF.
    auto *second = Add<TXReportPage>(report, QStringLiteral("ReportPage2"));
    Cell(Add<TXReportHeader>(second, QStringLiteral("ReportHeader2")), QStringLiteral("Second"), QStringLiteral("Second"), 0);

    report->PreviewVIW();
    const int pdfPages = [&] {
        report->SavePDF();
        return PageCount(Pdf());
    }();
    EXPECT_EQ(view->Pages().size(), pdfPages) << "the first page's pages and one of the second";
    int copies = 0;
    QStringList names;
    // The copied cells are direct children of the preview page, not nested in bands, so one level
    // of children is enough to find them.
    for (TControl *preview : view->Pages()) {
        QList<TFmxObject *> below;
        for (TFmxObject *child : preview->ChildList())
            if (auto *cell = qobject_cast<TXReportCell *>(child)) {
                ++copies;
                if (cell->Text().startsWith(QStringLiteral("name")))
                    names << cell->Text();
            }
    }
    QStringList expected;
    for (int i = 1; i <= 60; ++i)
        expected << QStringLiteral("name%1").arg(i);
    EXPECT_EQ(names, expected);
    // 60 rows of three cells make 180; the cells of the headers and footers come on top of that.
    EXPECT_GE(copies, 180);

    // A second layout shows only its own pages.
    const int first = int(view->Pages().size());
    // The same number of pages after a second call shows that the old ones were replaced and not
    // added to.
    report->PreviewVIW();
    EXPECT_EQ(view->Pages().size(), first);
}

TEST_F(ReportOutput, ScriptsCallTheOutputMethods)
{
    auto *view = Add<TXReportView>(&scheme, QStringLiteral("View1"));
    report->SetView(view);
    auto *script = new TXScript(&scheme);
    script->SetName(QStringLiteral("Script1"));
    script->SetParent(&scheme);
    script->SetAlarmError(errors);
    // The reference placed in the script links it to the report, which the code then calls by its
    // name Report1.
    auto *ref = new TXObjectRef(&scheme);
    ref->SetRefObject(report);
    ref->SetParent(script);
    script->SetScriptCode(QStringLiteral("begin\n  Report1.SavePDF;\n  Report1.PreviewVIW;\nend."));
    script->IRAfterRun();
    // Checked before Run, so that a fault in the script code is reported with its alarm lines and
    // not just as a missing file.
    ASSERT_FALSE(script->CompileError()) << Lines(errors).join(QLatin1Char('\n')).toStdString();
    script->Run();
    EXPECT_TRUE(QFile::exists(Pdf()));
    EXPECT_FALSE(view->Pages().isEmpty());
}

// The preview window is driven from inside: a timer callback counts its pages, saves them and
// closes it while PreviewBMP is still running.
TEST_F(ReportOutput, BitmapPreviewWindowSavesEveryPageAsJpeg)
{
    QStringList opened;
    SetShellOpenHandler([&opened](TShellOpenKind, const QString &Target) { opened << Target; });
    report->SetFileName(QStringLiteral("Xreport"));
    QString caption;
    int width = 0, saved = 0, pages = 0;
    // The window is modal: it is looked at, saved and closed from the event loop it runs.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TPreviewForm *>(TScreen::ActiveForm());
        ASSERT_NE(form, nullptr);
        caption = form->Caption();
        width = form->Width();
        // The scroll box may hold other controls, so only contents that are report pages are
        // counted.
        for (int i = 0; i < form->PreviewScrollBox()->ContentCount(); ++i)
            pages += qobject_cast<TXReportPage *>(form->PreviewScrollBox()->ContentControls(i)) != nullptr;
        saved = form->PrintButtonClick();
        // Closing the window lets PreviewBMP return.
        form->OkButtonClick();
    });
    // Blocks until the callback has closed the window. The locals it fills by reference are
    // therefore alive during the call and set when the checks below read them.
    report->PreviewBMP();
    EXPECT_EQ(caption, QStringLiteral("Preview Form"));
    // The content is 595 points wide after rounding, so the window is expected at 595 + 45 = 640.
    EXPECT_EQ(width, int(std::round(report->ReportContent()->Width())) + 45);
    EXPECT_EQ(saved, pages);
    EXPECT_GT(pages, 1);
    ASSERT_EQ(opened.size(), pages);
    for (int i = 0; i < pages; ++i) {
        // The files are numbered from 0, so the first page is Xreport0.jpg.
        const QString file = project.filePath(QStringLiteral("Xreport%1.jpg").arg(i));
        EXPECT_EQ(opened[i], file);
        const QImage picture(file);
        ASSERT_FALSE(picture.isNull()) << file.toStdString();
        // Comparing the ratio of the sides, about 1.414 for A4, keeps the check free of the scale
        // at which the picture was made.
        EXPECT_NEAR(double(picture.height()) / picture.width(), 841.89 / 595.28, 0.02);
    }
    // The window must no longer be the active form before the fixture is torn down.
    EXPECT_TRUE(WaitUntil([&] { return TScreen::ActiveForm() == nullptr || !qobject_cast<TPreviewForm *>(TScreen::ActiveForm()); }));
}

// The whole road from a project text: the run's connect phase fires the scheme's OnStart, whose
// event command runs a script that calls the report's SavePDF.
TEST_F(ReportOutput, ProjectTextWritesItsReportOnStart)
{
    // Stored in the text, so the loaded copy connects its database by itself when it runs.
    database->SetAutoConnect(true);
    auto *script = new TXScript(&scheme);
    script->SetName(QStringLiteral("Script1"));
    script->SetParent(&scheme);
    auto *ref = new TXObjectRef(&scheme);
    ref->SetName(QStringLiteral("ObjectRef1"));
    ref->SetRefObject(report);
    ref->SetParent(script);
    script->SetScriptCode(QStringLiteral("begin\n  Report1.SavePDF;\nend."));
    auto *command = new TXEventCommad(&scheme);
    command->SetName(QStringLiteral("EventCommad1"));
    // The command ties three things together: the event's name, the object to act on and the
    // command to call on it. Its parent is the scheme, whose start it answers.
    command->SetEventName(QStringLiteral("OnStart"));
    command->SetRefObject(script);
    command->SetRefCommand(QStringLiteral("Run"));
    command->SetParent(&scheme);
    const QString text = ComponentToText(&scheme);
    // The original is closed once its text is taken, so the copy works on the database file alone.
    scheme.RunTimeCloseAll();

    std::unique_ptr<TComponent> loaded(ComponentFromText(text));
    auto *copy = qobject_cast<TXScheme *>(loaded.get());
    ASSERT_NE(copy, nullptr);
    copy->RunTimePrepareAll();
    std::atomic<bool> connected{false};
    // The connect phase runs on its own thread. This thread waits for the flag and joins
    // afterwards; joining at once would block it for the whole phase.
    std::thread connect([&] {
        copy->RunTimeConnectAll();
        connected = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return connected.load(); }));
    connect.join();
    ASSERT_TRUE(QFile::exists(Pdf()));
    Tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), Pdf()});
    const QString layout = Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf(), QStringLiteral("-")});
    qsizetype at = 0;
    for (int i = 1; i <= 60; ++i) {
        // Each search starts at the previous match, so the rows must come in order. The word
        // boundaries keep "name1" from matching inside "name10".
        at = layout.indexOf(QRegularExpression(QStringLiteral("\\bname%1\\b").arg(i)), at);
        ASSERT_GE(at, 0) << i;
    }
    EXPECT_EQ(layout.count(QStringLiteral("Stock")), PageCount(Pdf()));
    // The copy logs to its own alarm, so the fixture's info alarm would not show these lines.
    auto *copyInfo = qobject_cast<TXAlarm *>(copy->FindComponent(QStringLiteral("Info")));
    ASSERT_NE(copyInfo, nullptr);
    const QStringList lines = Lines(copyInfo);
    const qsizetype prepare = lines.indexOf(QStringLiteral("Report1: Prepare PDF Report "));
    EXPECT_GE(prepare, 0) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(lines.indexOf(QStringLiteral("Report1: Save File :") + Pdf()), prepare);
    EXPECT_GT(lines.indexOf(QStringLiteral("Report1: Make PDF  Report ")), prepare);
    // Closes the copy's database before the copy is freed and the project folder removed.
    copy->RunTimeCloseAll();
}

} // namespace
