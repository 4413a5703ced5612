// Cells and bands: values, captions, the query picker, design answers, and a cell fed by a
// database tag of an SQLite query.
#include "TestSupport.h"
#include "Bitmap.h"
#include "ClassRegistry.h"
#include "CoreRegistries.h"
#include "DbConnection.h"
#include "DesignerRegistries.h"
#include "FakeDesignerServices.h"
#include "Font.h"
#include "ObjectLookup.h"
#include "ReportRegistration.h"
#include "ReportTestSupport.h"
#include "Render.h"
#include "Strings.h"
#include "Variants.h"
#include "XDatabase.h"
#include "XReportBands.h"
#include "XReportCell.h"
#include "XReportPage.h"
#include "XScheme.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Dark pixels inside the outline: the text the cell shows.
int DarkPixels(const QImage &Image)
{
    // Leaves out a margin of 4 pixels on each side so that the outline isn't counted; an image of
    // 8 pixels or less in either direction gives 0. The alpha test matters because a fully
    // transparent black pixel also has gray 0.
    int n = 0;
    for (int y = 4; y < Image.height() - 4; ++y)
        for (int x = 4; x < Image.width() - 4; ++x)
            n += qGray(Image.pixel(x, y)) < 100 && qAlpha(Image.pixel(x, y)) > 200;
    return n;
}

TEST(ReportCell, ShowsItsNameUntilGivenAValueAndNullAsNothing)
{
    TXScheme scheme;
    auto *cell = new TXReportCell(&scheme);
    cell->SetParent(&scheme);
    cell->SetName(QStringLiteral("Cell1"));
    cell->SetSize(80, 20);
    cell->Fill()->SetColor(0xFFFFFFFF);
    EXPECT_EQ(cell->Text(), QStringLiteral("Cell1"));
    EXPECT_GT(DarkPixels(RenderControl(cell, 2)), 20);
    cell->SetName(QStringLiteral("Cell2"));
    EXPECT_EQ(cell->Text(), QStringLiteral("Cell1")) << "a rename keeps the value";
    cell->SetValue(QVariant());
    // The invalid variant isn't kept as such: the cell turns it into a valid value whose text is
    // empty.
    EXPECT_TRUE(cell->Value().isValid());
    EXPECT_EQ(cell->Text(), QString());
    EXPECT_EQ(DarkPixels(RenderControl(cell, 2)), 0);

    // A font assigned is copied into the cell's own.
    TFont other;
    other.SetSize(20);
    other.SetFamily(QStringLiteral("DejaVu Serif"));
    // Taken before the assignment, so that the comparison below can tell a copy from a swapped
    // pointer; other lives on this stack and dies with the test.
    TFont *own = cell->Font();
    cell->SetFont(&other);
    EXPECT_EQ(cell->Font(), own);
    EXPECT_EQ(own->Size(), 20);
    EXPECT_EQ(own->Family(), QStringLiteral("DejaVu Serif"));
}

TEST(ReportCell, GapMovesTheTextRight)
{
    TXScheme scheme;
    auto *cell = new TXReportCell(&scheme);
    cell->SetParent(&scheme);
    cell->SetSize(100, 20);
    cell->Fill()->SetColor(0xFFFFFFFF);
    // With an outline, the leftmost dark column would be the border, which does not move with the
    // gap.
    cell->Stroke()->SetKind(TBrushKind::None);
    cell->SetValueAlignH(TTextAlign::Leading);
    cell->SetValue(QStringLiteral("IIII"));
    // Scans column by column, so the first hit is the left edge of the text. A blank image gives
    // -1 both times, and -1 is not -1 + 10, so the test can't pass on an empty picture.
    auto leftmost = [&] {
        const QImage image = RenderControl(cell);
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 128)
                    return x;
        return -1;
    };
    const int before = leftmost();
    cell->SetGapX(10);
    EXPECT_EQ(leftmost(), before + 10);
}

// Writes a two-row SQLite table into a temporary project folder and builds the tree Database1,
// Query1, DbTag1 over it. The tests connect the database and open the query themselves when they
// need rows.
struct CellOnQuery : ::testing::Test
{
    // Declared before the scheme and so destroyed after it, which keeps the folder in place while
    // the scheme's objects go.
    QTemporaryDir project;
    TXScheme scheme;
    TXDatabase *database = new TXDatabase(&scheme);
    TXQuery *query = new TXQuery(&scheme);
    TXDbTag *tag = new TXDbTag(&scheme);

    CellOnQuery()
    {
        SetProjectFolder(project.path());
        TDbConnection c;
        c.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + project.filePath("items.sdb")});
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT)"));
        c.Execute(QStringLiteral("INSERT INTO items VALUES (1, 'first'), (2, 'second')"));
        database->SetName(QStringLiteral("Database1"));
        database->SetParent(&scheme);
        // The @ stands for the project folder set above, so this names the same file that c
        // created by its full path.
        database->ConnectionParams()->SetText(QStringLiteral("DriverID=SQLite\nDatabase=@items.sdb"));
        query->SetName(QStringLiteral("Query1"));
        query->SetParent(database);
        query->SetDatabase(database);
        query->SetSQL(QStringLiteral("SELECT id, name FROM items ORDER BY id"));
        tag->SetName(QStringLiteral("DbTag1"));
        tag->SetFieldName(QStringLiteral("name"));
        tag->SetParent(query);
    }
    ~CellOnQuery() override
    {
        // Comes first, while the project folder is still set and the temporary directory still
        // exists.
        scheme.RunTimeCloseAll();
        SetProjectFolder(QString());
    }
};

TEST_F(CellOnQuery, PreparedCellHoldsTheCurrentRowsField)
{
    auto *cell = new TXReportCell(&scheme);
    cell->SetName(QStringLiteral("Cell1"));
    cell->SetParent(&scheme);
    EXPECT_EQ(cell->IDGetShortInfo(), QString());
    cell->SetDbTag(tag);
    // The info is built from the query's name, the tag's name and the quoted field name; the
    // database isn't part of it.
    EXPECT_EQ(cell->IDGetShortInfo(), QStringLiteral("<~Query1.DbTag1.\"name\""));
    database->SetConnectParmeters();
    database->Connect();
    ASSERT_EQ(VarToStr(query->Open()), QStringLiteral("OK"));
    cell->PrepareToPreview();
    EXPECT_EQ(cell->Text(), QStringLiteral("first"));
    query->Next();
    // Prepared again after the move to row 2, since PrepareToPreview is what brings the field into
    // the cell's value.
    cell->PrepareToPreview();
    EXPECT_EQ(cell->Text(), QStringLiteral("second"));
    delete tag;
    tag = nullptr;
    // Deleting the tag clears the cell's pointer, and preparing without a tag then leaves the last
    // value, second, in place.
    EXPECT_EQ(cell->DbTag(), nullptr);
    cell->PrepareToPreview();
    EXPECT_EQ(cell->Text(), QStringLiteral("second"));
}

TEST_F(CellOnQuery, DataBandCaptionAndQueryPicker)
{
    TSchemeInWindow shown(scheme);
    auto *page = new TXReportPage(&scheme);
    page->SetParent(&scheme);
    auto *band = new TXReportDataBand(&scheme);
    band->SetName(QStringLiteral("DataBand1"));
    band->SetParent(page);
    band->IDDoAfterNew();
    EXPECT_EQ(band->HeaderLayout()->Caption(), QStringLiteral("DataBand1"));
    ASSERT_NE(band->ContentLayout(), nullptr);
    EXPECT_EQ(band->ContentLayout()->Name(), QStringLiteral("GridContent1"));
    EXPECT_EQ(band->GetContentHeight(), float(band->ContentLayout()->Height()));
    EXPECT_GT(band->GetContentHeight(), 0) << "a new band has a content height at once";

    TFakeDesignerServices services;
    // The fake answers with query as it is at the time of the click, since the lambda reads the
    // fixture's member and holds no copy.
    services.ObjectLists.Answer = [&](const TObjectListRequest &) {
        return TObjectListResult{{query}};
    };
    EXPECT_FALSE(band->IDClickPropertyButton(QStringLiteral("RowCount")));
    EXPECT_TRUE(band->IDClickPropertyButton(QStringLiteral("Query")));
    // One request after two clicks: the RowCount button asked for no list.
    ASSERT_EQ(services.ObjectLists.Requests.size(), 1);
    // This reference points into the list of requests, so it is used just until the next click
    // adds one; the later check indexes the list again.
    const TObjectListRequest &request = services.ObjectLists.Requests[0];
    EXPECT_EQ(request.Caption, QStringLiteral(" Select: Table "));
    EXPECT_EQ(request.BaseFMXObject, &scheme);
    const QStringList classes = request.ClasesFilter.split(QLatin1Char(','));
    EXPECT_TRUE(classes.contains(QStringLiteral("TXQuery")));
    EXPECT_TRUE(classes.contains(QStringLiteral("TXDatabase")));
    EXPECT_FALSE(classes.contains(QStringLiteral("TXDbComunicator")));
    EXPECT_FALSE(classes.contains(QStringLiteral("TXDbTag")));
    EXPECT_EQ(band->Query(), query);
    EXPECT_EQ(band->HeaderLayout()->Caption(), QStringLiteral("DataBand1 : Query1"));
    band->SetName(QStringLiteral("Rows"));
    EXPECT_EQ(band->HeaderLayout()->Caption(), QStringLiteral("Rows : Query1"));
    EXPECT_TRUE(band->IDClickPropertyButton(QStringLiteral("Query")));
    // The second click passes the current query's name, so the picker can start on it.
    EXPECT_EQ(services.ObjectLists.Requests[1].DefaultObjectName, QStringLiteral("Query1"));

    // The band drops its pointer when the query goes, and its caption falls back to the bare name.
    delete query;
    query = nullptr;
    EXPECT_EQ(band->Query(), nullptr);
    EXPECT_EQ(band->HeaderLayout()->Caption(), QStringLiteral("Rows"));
}

TEST(ReportBands, DesignAnswersPerClass)
{
    struct Case
    {
        TReportBaseFrame *Band;
        int Order;
        float Y;
        bool Component;
    };
    TXScheme scheme;
    // Order numbers may tie: the page and group headers share 1, the group and the group footer
    // share 3. Y is 10 for the headers, 200 for the data band and the group, and 300 for the
    // footers.
    const Case cases[] = {
        {new TXReportHeader(&scheme), 0, 10, false}, {new TXPageHeader(&scheme), 1, 10, false},
        {new TXGroupHeader(&scheme), 1, 10, false},  {new TXReportDataBand(&scheme), 2, 200, false},
        {new TXReportGroup(&scheme), 3, 200, true},  {new TXGroupFooter(&scheme), 3, 300, false},
        {new TXPageFooter(&scheme), 4, 300, true},   {new TXReportFooter(&scheme), 5, 300, true},
    };
    for (const Case &c : cases) {
        const QString name = c.Band->ClassName();
        EXPECT_EQ(c.Band->GetOrderPosition(), c.Order) << name.toStdString();
        EXPECT_EQ(c.Band->Position()->Y(), c.Y) << name.toStdString();
        IDesignInterface *design = GetDesignInterface(c.Band);
        ASSERT_NE(design, nullptr);
        EXPECT_EQ(design->IDGetClassType().Contains(TXClassType::ctComponent), c.Component) << name.toStdString();
        const bool isGroup = qobject_cast<TXReportGroup *>(c.Band) != nullptr;
        EXPECT_EQ(design->IDGetMaxCountInParent(), isGroup ? 0 : 1) << name.toStdString();
        // The whole flag set is compared, so an extra flag fails the test just as a missing one
        // does.
        EXPECT_EQ(GetReportInterface(c.Band)->GetReportFlags(), rfContainer);
    }
    auto *content = new TXGridContent(&scheme);
    EXPECT_EQ(GetReportInterface(content)->GetReportFlags(), rfAdvanceY | rfContainer);
    EXPECT_TRUE(GetDesignInterface(content)->IDGetDesignType().Contains(TPelmarkType::dtDontDelete));
    EXPECT_EQ(GetReportInterface(new TXReportCell(&scheme))->GetReportFlags(), 0);
    EXPECT_EQ(GetReportInterface(new TXReportPage(&scheme))->GetReportFlags(), rfContainer);
}

TEST(ReportBands, DesignerEntries)
{
    TDesignerRegistries designer([] { RegisterReportClasses(); });
    // Spelling out the first std::pair fixes the element type of the list, so that the others can
    // be bare braces.
    for (const auto &[cls, caption] :
         {std::pair{"TXReportPage", "Report Page"}, {"TXReportCell", "Report Cell"}, {"TXReportHeader", "Report Header"},
          {"TXPageHeader", "Page Header"}, {"TXGroupHeader", "Group Header"}, {"TXReportDataBand", "Report Data Band"},
          {"TXReportGroup", "Report Group"}, {"TXGroupFooter", "Group Footer"}, {"TXPageFooter", "Page Footer"},
          {"TXReportFooter", "Report Footer"}, {"TXReportBarcode2D", "Report Barcode 2D"}})
        EXPECT_EQ(ClassCaptionMap()->Values(QString::fromLatin1(cls)), QString::fromLatin1(caption)) << cls;
    // The container comes first and the child second. Both are plain strings, so the compiler does
    // not catch a misspelled class name.
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXReportPage"), QStringLiteral("TXPageHeader")));
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXReportGroup"), QStringLiteral("TXPageHeader")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXReportGroup"), QStringLiteral("TXReportDataBand")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXGridContent"), QStringLiteral("TXReportCell")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXPageFooter"), QStringLiteral("TXEventCommad")));
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXReportBarcode2D"), QStringLiteral("TXReportCell")));
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXScheme"), QStringLiteral("TXReportCell")));
}

} // namespace
