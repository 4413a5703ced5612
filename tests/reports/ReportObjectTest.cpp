// The report frame, its view and the report-engine wrapper: settings, size toggle, design answers,
// a project text that comes back equal, and the wrapper's commands over a recording engine.
#include "TestSupport.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "CoreRegistries.h"
#include "DesignerRegistries.h"
#include "FakeDesignerServices.h"
#include "LogChannel.h"
#include "Position.h"
#include "ProgramMode.h"
#include "RegistryRoundTrip.h"
#include "ReportEngine.h"
#include "ReportRegistration.h"
#include "ReportTestSupport.h"
#include "ScrollBox.h"
#include "Strings.h"
#include "XAlarm.h"
#include "XDatabase.h"
#include "XReport.h"
#include "XReportBands.h"
#include "XReportBarcode2D.h"
#include "XReportCell.h"
#include "XReportPage.h"
#include "XReportView.h"
#include "XScheme.h"
#include "XValue.h"
#include "XfReport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A report built as the designer builds one: frames made by IDDoAfterNew.
struct ReportFixture
{
    // The scheme is declared before the report because members are initialised in declaration
    // order and the report's constructor takes the scheme's address.
    TXScheme scheme;
    TXReport *report = new TXReport(&scheme);

    ReportFixture()
    {
        // Name and parent are set first, so IDDoAfterNew runs on a report that already has its
        // place in the scheme. The toggle test below keeps the same order.
        report->SetName(QStringLiteral("Report1"));
        report->SetParent(&scheme);
        report->IDDoAfterNew();
    }
    template <class T>
    T *Add(TFmxObject *Parent, const QString &Name)
    {
        return AddReportObject<T>(&scheme, Parent, Name);
    }
};

// Both limits are checked by asking for less than they allow: width 100 becomes 240 and height 10
// becomes 66. Zoom acts on the scale at once (150 percent gives 1.5) but is left out of the
// project text, so the loaded copy is back at 100 percent while its clamped height of 66 has
// survived.
TEST(Report, SettingsClampAndZoomIsNotStored)
{
    ReportFixture f;
    TXReport *report = f.report;
    EXPECT_EQ(report->MaxWidth(), 645);
    EXPECT_EQ(report->FileName(), QStringLiteral("Xreport"));
    report->SetMaxWidth(100);
    EXPECT_EQ(report->MaxWidth(), 240);
    report->SetMaxHeight(10);
    EXPECT_EQ(report->MaxHeight(), 66);
    report->SetZoom(TXZoomPercent::zm150);
    EXPECT_DOUBLE_EQ(report->Scale()->X(), 1.5);

    // Design objects added to the report go into its content frame.
    ASSERT_NE(report->ReportContent(), nullptr);
    auto *page = f.Add<TXReportPage>(report, QStringLiteral("ReportPage1"));
    EXPECT_EQ(page->Parent(), report->ReportContent());
    // 210 mm in points is 210 / 25.4 * 72 = 595.2756, so the content frame is as wide as an A4
    // page.
    EXPECT_NEAR(report->ReportContent()->Width(), 595.2756, 1e-3);

    const QString text = ComponentToText(&f.scheme);
    // The search covers the whole text, so a "Zoom" written by any component of the scheme fails
    // here.
    EXPECT_FALSE(text.contains(QStringLiteral("Zoom"))) << text.toStdString();
    // The unique_ptr owns the loaded tree; the pointers found in it below are borrowed and end
    // with it.
    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    auto *loaded = qobject_cast<TXReport *>(copy->FindComponent(QStringLiteral("Report1")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Zoom(), TXZoomPercent::zm100);
    EXPECT_DOUBLE_EQ(loaded->Scale()->X(), 1);
    EXPECT_EQ(loaded->MaxHeight(), 66);
    ASSERT_NE(loaded->ReportContent(), nullptr);
    // One child means that loading put the page back into the content frame and added nothing
    // beside it.
    EXPECT_EQ(loaded->ReportContent()->ChildrenCount(), 1);
}

// Without OpenInScheme a toggle changes the size alone. With it, the report also moves to the
// scheme when it opens and back to its home when it closes, and each place keeps its own position:
// (3, 4) at home, and (100, 200), later (150, 250), in the scheme.
TEST(Report, ToggleMovesBetweenHomeAndSchemeAndPostsRts)
{
    TDesignerRegistries designer([] { RegisterReportClasses(); });
    TXScheme scheme;
    // Declared after the scheme, so it is destroyed before the scheme it was given.
    TSchemeInWindow shown(scheme);
    auto *storage = new TXValue(&scheme); // any design parent stands for the report's home
    storage->SetName(QStringLiteral("Home"));
    storage->SetParent(&scheme);
    auto *report = new TXReport(&scheme);
    report->SetName(QStringLiteral("Report1"));
    report->SetParent(storage);
    report->Position()->SetPoint(TPointF(3, 4));
    report->IDDoAfterNew();
    // The log callback below writes into this list by reference. The list is declared first so
    // that the subscription is destroyed before it.
    QStringList posted;
    TLogSubscription log([&](QObject *, const QString &text) { posted << text; });

    // Without OpenInScheme only the size changes.
    EXPECT_TRUE(report->IsCollapsed());
    // Opening takes the size to 645 by 600, where 645 is the default MaxWidth, and shows the
    // scroll box. The next toggle returns to 240 by 23 and hides it again.
    report->ToggleSize();
    EXPECT_EQ(report->Width(), 645);
    EXPECT_EQ(report->Height(), 600);
    EXPECT_EQ(report->Parent(), storage);
    EXPECT_TRUE(report->WorkScrollBox()->Visible());
    report->ToggleSize();
    EXPECT_EQ(report->Width(), 240);
    EXPECT_EQ(report->Height(), 23);
    EXPECT_FALSE(report->WorkScrollBox()->Visible());

    report->SetOpenInScheme(true);
    // This is where the report lands the first time it opens in the scheme.
    report->SchemePosition()->SetPoint(TPointF(100, 200));
    report->ToggleSize();
    EXPECT_EQ(report->Parent(), &scheme);
    EXPECT_EQ(report->Position()->Point(), TPointF(100, 200));
    // The open report is moved by hand here. Closing has to remember the new place, because the
    // last toggle expects (150, 250) and no longer (100, 200).
    report->Position()->SetPoint(TPointF(150, 250));
    report->ToggleSize();
    EXPECT_EQ(report->Parent(), storage);
    EXPECT_EQ(report->Position()->Point(), TPointF(3, 4));
    report->ToggleSize();
    EXPECT_EQ(report->Position()->Point(), TPointF(150, 250));
    // Two toggles ran without OpenInScheme and three with it, and each posts one message: 2 + 3 =
    // 5. Matching the exact text leaves other log lines out of the count.
    EXPECT_EQ(posted.count(QStringLiteral("RTS")), 5);
}

TEST(Report, ShortInfoReferencesPathsAndLogging)
{
    ReportFixture f;
    TXReport *report = f.report;
    // The text ends in a space after the quoted file name. Once a view is set, "~>" and the view's
    // name follow that space.
    EXPECT_EQ(report->IDGetShortInfo(), QStringLiteral("~> \"Xreport\" "));
    auto *view = new TXReportView(&f.scheme);
    view->SetName(QStringLiteral("View1"));
    view->SetParent(&f.scheme);
    report->SetView(view);
    EXPECT_EQ(report->IDGetShortInfo(), QStringLiteral("~> \"Xreport\" ~>View1"));
    // Deleting the view directly must clear the report's pointer to it; otherwise View() would
    // return the address of a destroyed object.
    delete view;
    EXPECT_EQ(report->View(), nullptr);

    QTemporaryDir project;
    // The project folder is shared by the whole process. It is emptied again after the path
    // checks, since the temporary folder vanishes at the end of this test.
    SetProjectFolder(project.path());
    report->SetFileName(QStringLiteral("Sales"));
    EXPECT_EQ(report->GetFullPath(), project.filePath(QStringLiteral("Sales")));
    // The page number is added to the base name and the extension is .jpg. An extension already in
    // the file name is dropped first, so "Sales.pdf" with page 0 gives "Sales0.jpg" below.
    EXPECT_EQ(report->GetFullPathWithPage(3), project.filePath(QStringLiteral("Sales3.jpg")));
    report->SetFileName(QStringLiteral("Sales.pdf"));
    EXPECT_EQ(report->GetFullPathWithPage(0), project.filePath(QStringLiteral("Sales0.jpg")));
    // A leading "@" stands for the project folder, so "@out" and "Sales.pdf" resolve to
    // out/Sales.pdf inside it.
    report->SetFilePath(QStringLiteral("@out"));
    EXPECT_EQ(report->GetFullPath(), project.filePath(QStringLiteral("out/Sales.pdf")));
    SetProjectFolder(QString());

    auto *errors = new TXAlarm(&f.scheme);
    report->IRSetErrotAlarmIfNil(errors);
    // The second alarm must be ignored: this setter fills an empty AlarmError and does not replace
    // one already set.
    report->IRSetErrotAlarmIfNil(new TXAlarm(&f.scheme));
    EXPECT_EQ(report->AlarmError(), errors);
    report->LogError(QStringLiteral("xx"));
    EXPECT_EQ(errors->Text(), QStringLiteral("Report1:xx"));
    report->SetState(TComponentStateFlag::csDesigning);
    report->LogError(QStringLiteral("yy"));
    EXPECT_EQ(errors->Text(), QStringLiteral("Report1:xx")) << "silent while designing";
}

// A cell that is given the view as its parent ends up with no parent at all, while pages are
// accepted and listed by Pages().
TEST(Report, ReportViewTakesOnlyPages)
{
    TXScheme scheme;
    auto *view = new TXReportView(&scheme);
    view->SetParent(&scheme);
    view->IDDoAfterNew();
    ASSERT_NE(view->WorkScrollBox(), nullptr);
    auto *page = new TXReportPage(&scheme);
    page->SetParent(view);
    EXPECT_EQ(view->Pages(), QList<TControl *>({page}));
    auto *cell = new TXReportCell(&scheme);
    cell->SetParent(view);
    EXPECT_EQ(cell->Parent(), nullptr);
    auto *second = new TXReportPage(&scheme);
    second->SetParent(view);
    EXPECT_EQ(view->Pages().size(), 2);
    view->Clear();
    EXPECT_TRUE(view->Pages().isEmpty());
    // The view never took this cell, so Clear did not deal with it and the test deletes it by
    // hand.
    delete cell;
}

// A project holding every report class, written, read back and written again.
TEST(Report, ProjectTextComesBackEqual)
{
    ReportFixture f;
    // The query sits in the database and the tag in the query. The band, the cell, the engine and
    // the object reference all point into this branch, so reading the text has to restore links
    // across the tree.
    auto *database = new TXDatabase(&f.scheme);
    database->SetName(QStringLiteral("Database1"));
    database->SetParent(&f.scheme);
    auto *query = new TXQuery(&f.scheme);
    query->SetName(QStringLiteral("Query1"));
    query->SetParent(database);
    auto *tag = new TXDbTag(&f.scheme);
    tag->SetName(QStringLiteral("DbTag1"));
    tag->SetParent(query);
    auto *page = f.Add<TXReportPage>(f.report, QStringLiteral("ReportPage1"));
    page->SetPaperUnit(TXMesaureUnit::MM);
    f.Add<TXReportHeader>(page, QStringLiteral("ReportHeader1"));
    f.Add<TXPageHeader>(page, QStringLiteral("PageHeader1"));
    auto *group = f.Add<TXReportGroup>(page, QStringLiteral("ReportGroup1"));
    f.Add<TXGroupHeader>(group, QStringLiteral("GroupHeader1"));
    auto *band = f.Add<TXReportDataBand>(group, QStringLiteral("DataBand1"));
    band->SetQuery(query);
    band->SetRowCount(3);
    f.Add<TXGroupFooter>(group, QStringLiteral("GroupFooter1"));
    f.Add<TXPageFooter>(page, QStringLiteral("PageFooter1"));
    f.Add<TXReportFooter>(page, QStringLiteral("ReportFooter1"));
    auto *cell = f.Add<TXReportCell>(band->ContentLayout(), QStringLiteral("Cell1"));
    cell->SetDbTag(tag);
    cell->SetGapX(4);
    // A null value has to come back as empty text, which is checked on Cell2 after loading.
    f.Add<TXReportCell>(page, QStringLiteral("Cell2"))->SetValue(QVariant());
    f.Add<TXReportBarcode2D>(band->ContentLayout(), QStringLiteral("Barcode1"))->SetQuietZone(2);
    auto *view = f.Add<TXReportView>(&f.scheme, QStringLiteral("View1"));
    f.report->SetView(view);
    auto *engine = f.Add<TXfReport>(&f.scheme, QStringLiteral("fReport1"));
    engine->SetDatabase(database);
    engine->SetWhere(QStringLiteral("ID > 3"));
    auto *ref = new TXObjectRef(&f.scheme);
    ref->SetName(QStringLiteral("ObjectRef1"));
    ref->SetParent(engine);
    ref->SetRefObject(query);

    // A page orders its report children when it is loaded (cells on the page first).
    page->SortOrderPosition();
    const QString text = ComponentToText(&f.scheme);
    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    // Writing the copy again compares all stored values without listing them: a value lost,
    // changed or reordered by reading makes the texts differ. A value that both writings leave out
    // would pass, so some results are also checked directly below.
    EXPECT_EQ(ComponentToText(copy.get()), text);
    auto *loadedBand = qobject_cast<TXReportDataBand *>(copy->FindComponent(QStringLiteral("DataBand1")));
    ASSERT_NE(loadedBand, nullptr);
    // The query is looked up in the copy, so this fails if the loaded band still points at the
    // original's query.
    EXPECT_EQ(loadedBand->Query(), copy->FindComponent(QStringLiteral("Query1")));
    // The caption joins the band's name and its query's name, so it is right only if the link was
    // in place when the caption was made.
    EXPECT_EQ(loadedBand->HeaderLayout()->Caption(), QStringLiteral("DataBand1 : Query1"));
    EXPECT_NE(loadedBand->ContentLayout(), nullptr);
    auto *loadedPage = qobject_cast<TXReportPage *>(copy->FindComponent(QStringLiteral("ReportPage1")));
    ASSERT_NE(loadedPage, nullptr);
    EXPECT_EQ(loadedPage->PaperWidth(), 210);
    EXPECT_NE(loadedPage->PageFooter(), nullptr);
    auto *loadedCell2 = qobject_cast<TXReportCell *>(copy->FindComponent(QStringLiteral("Cell2")));
    ASSERT_NE(loadedCell2, nullptr);
    EXPECT_EQ(loadedCell2->Text(), QString());
    auto *loadedView = qobject_cast<TXReportView *>(copy->FindComponent(QStringLiteral("View1")));
    EXPECT_NE(loadedView->WorkScrollBox(), nullptr);

    // Every report class keeps its values through the text and holds its registered defaults.
    QStringList faults;
    // The faults are filtered by how they begin: one starting with TXReportCell or TXfReport is
    // kept, one starting with TXAlarm is dropped.
    for (const QString &fault : RegistryRoundTrip::Faults(false))
        if (QRegularExpression(QStringLiteral("^T(XReport|XGrid|Grid|XPage|XGroup|XfReport|Report)")).match(fault).hasMatch())
            faults << fault;
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// Nesting rules bind the designer and are separate from what a parent accepts at run time:
// TXReportPage is not allowed in TXReportView here, yet SetParent puts pages there in
// ReportViewTakesOnlyPages.
TEST(Report, DesignerListsTheReportClasses)
{
    TDesignerRegistries designer([] { RegisterReportClasses(); });
    // The first pair is spelled out because it fixes the element type of the list; the bare braces
    // after it convert to that type.
    for (const auto &[cls, caption] : {std::pair{"TXReport", "Report"}, {"TXReportView", "Report View"},
                                       {"TXfReport", "f Report"}})
        EXPECT_EQ(ClassCaptionMap()->Values(QString::fromLatin1(cls)), QString::fromLatin1(caption)) << cls;
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXScheme"), QStringLiteral("TXReport")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXReport"), QStringLiteral("TXReportPage")));
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXReport"), QStringLiteral("TXReportCell")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXfReport"), QStringLiteral("TXObjectRef")));
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXReportView"), QStringLiteral("TXReportPage")));
}

} // namespace
