// The tab control in running projects and in the designer: which page a value, a name, a step or
// a click makes active, the event each page fires then (at run time only), what the project text
// keeps, and how Fill colours the background and a page's tab.
#include "EventFixtures.h"
#include "LogicFixtures.h"
#include "ObjectText.h"
#include "Render.h"
#include "TestMainForm.h"
#include "TestSupport.h"
#include "XTabControl.h"
#include "XScheme.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

class Tabs : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterEventFixtures(); }
};

// Tabs1 with Page1 to Page3; each page's OnActive pings Gauge<n>.
QString TabsProject(const QStringList &TabLines = {})
{
    QString pages;
    for (int n = 1; n <= 3; ++n)
        pages += ObjectText(QStringLiteral("Page%1").arg(n), QStringLiteral("TXTabItem"),
                            {QStringLiteral("Text = 'Page %1'").arg(n)},
                            EventCommandText(QStringLiteral("Active%1").arg(n), QStringLiteral("OnActive"),
                                             QStringLiteral("Gauge%1").arg(n), QStringLiteral("Ping")));
    // The gauges are siblings of the tab control and not page content, so a page holds nothing but
    // its event command. The child count in ThePagesKeepTheirObjectsThroughTheProjectText depends
    // on that.
    QString gauges;
    for (int n = 1; n <= 3; ++n)
        gauges += ObjectText(QStringLiteral("Gauge%1").arg(n), QStringLiteral("TTestGauge"),
                             {QStringLiteral("Position.X = 350")});
    return SchemeText(gauges + ObjectText(QStringLiteral("Tabs1"), QStringLiteral("TXTabControl"), TabLines, pages));
}

// The counts are totals since the project started, in page order, so each expectation below
// includes all earlier activations.
QList<int> Pings(const TRunningProject &Run)
{
    QList<int> pings;
    for (int n = 1; n <= 3; ++n)
        pings << Run.Get<TTestGauge>(QStringLiteral("Gauge%1").arg(n))->Pings();
    return pings;
}

TEST_F(Tabs, ValueSelectsAPageByIndexOrNameAndEveryActivationFiresThatPagesEventOnce)
{
    TRunningProject run(TabsProject());
    auto *tabs = run.Get<TXTabControl>(QStringLiteral("Tabs1"));
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->TabCount(), 3);
    EXPECT_EQ(tabs->Value(), QVariant(0)) << "the first page shows from the start";
    // Showing the first page at the start is not an activation: no page has fired yet.
    EXPECT_EQ(Pings(run), QList<int>({0, 0, 0}));

    struct Case
    {
        QVariant value;
        int index;
    } const cases[] = {
        {2, 2}, {5, 2}, {-1, 2}, {QStringLiteral("PAGE2"), 1}, {QStringLiteral("Nope"), 1},
        {QStringLiteral("1-2"), 1}, {QStringLiteral(""), 1}, {QStringLiteral("0"), 0},
    };
    // Traced: 2 selects the third page, and 5 and -1 leave it active. PAGE2 finds Page2 regardless
    // of case and gives 1; Nope, 1-2 and the empty text leave 1. The text 0 counts as an index.
    // Value always reads back as the index, even after a selection by name.
    for (const Case &c : cases) {
        tabs->IRSetLinkToValue(c.value);
        EXPECT_EQ(tabs->Value(), QVariant(c.index)) << c.value.toString().toStdString();
    }
    // Three of the eight values changed the page, to 2, 1 and 0, so each page fired once. Values
    // that left the page as it was fired nothing.
    EXPECT_EQ(Pings(run), QList<int>({1, 1, 1}));

    // Steps stop at the ends.
    tabs->Last();
    tabs->Next();
    EXPECT_EQ(tabs->TabIndex(), 2);
    tabs->First();
    tabs->Prior();
    EXPECT_EQ(tabs->TabIndex(), 0);
    tabs->Next();
    EXPECT_EQ(tabs->TabIndex(), 1);
    // Last, First and the final Next each changed the page, to 2, 0 and 1, which adds one ping per
    // page. Next on the last page and Prior on the first added none.
    EXPECT_EQ(Pings(run), QList<int>({2, 2, 2}));

    // A press on a tab.
    TTabItem *page3 = tabs->Tabs(2);
    // The window takes the mouse position in its own coordinates, so the centre of the tab is
    // converted from the tab's local ones first.
    const TPointF p = page3->LocalToAbsolute(page3->LocalRect().center());
    run.Window()->MouseDown(TMouseButton::Left, TShiftStateItem::Left, p.x(), p.y());
    run.Window()->MouseUp(TMouseButton::Left, {}, p.x(), p.y());
    EXPECT_EQ(tabs->TabIndex(), 2);
    EXPECT_EQ(Pings(run), QList<int>({2, 2, 3}));
    EXPECT_EQ(page3->Cursor(), crHandPoint);
}

TEST_F(Tabs, RunTimeVisibilityAndTabPositionComeFromTheRunSettings)
{
    TRunningProject run(TabsProject({QStringLiteral("RunVisible = False"), QStringLiteral("RunTabPosition = Bottom"),
                                     QStringLiteral("TabPosition = Top")}));
    auto *tabs = run.Get<TXTabControl>(QStringLiteral("Tabs1"));
    EXPECT_FALSE(tabs->Visible());
    // The project text stores both positions; at run time the property itself reads back
    // RunTabPosition, not the stored Top.
    EXPECT_EQ(tabs->TabPosition(), TTabPosition::Bottom);
    // The tabs lie along the bottom now, and the page above them.
    EXPECT_EQ(tabs->Tabs(0)->Position()->Y(), tabs->Height() - tabs->TabHeight());
    EXPECT_EQ(tabs->PageRect(), TRectF(0, 0, tabs->Width(), tabs->Height() - tabs->TabHeight()));
}

TEST_F(Tabs, InTheDesignerValueChangesNothingAndSelectingAPageFiresNothing)
{
    // The controls are built by hand, without a running project. Root owns the tab control and the
    // pages, so they are freed with it.
    TControl root;
    auto *tabs = new TXTabControl(&root);
    tabs->SetParent(&root);
    int fired = 0;
    for (int n = 1; n <= 3; ++n) {
        auto *page = new TXTabItem(&root);
        page->SetName(QStringLiteral("Page%1").arg(n));
        page->SetParent(tabs);
        page->SetOnActive(TXLangEvent(nullptr, [&] { ++fired; }));
    }
    // The flag is set once the pages have their parent, so that the deep call reaches them too.
    root.SetStateDeep(TComponentStateFlag::csDesigning, true);
    // In a running project this value would select the third page; under csDesigning the index
    // stays 0. The next step shows the page by the designer's own route.
    tabs->SetValue(2);
    EXPECT_EQ(tabs->Value(), QVariant(0));
    qobject_cast<TXTabItem *>(tabs->Tabs(2))->IDDoAfterSelect();
    EXPECT_EQ(tabs->TabIndex(), 2) << "selecting a page in the designer shows it";
    // Zero covers both steps above: the ignored value and the page change that did happen.
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(tabs->IDGetContentTop(), QPointF(0, 25));

    TXTabControl empty;
    // With no pages there is nothing to select: Last must cope with that, and Value reports -1
    // instead of an index.
    empty.Last();
    EXPECT_EQ(empty.Value(), QVariant(-1));
}

// The pages' objects travel as the pages' own; the stored Value selects nothing while the text
// is read (no page exists yet), and the tabs' places are not stored.
TEST_F(Tabs, ThePagesKeepTheirObjectsThroughTheProjectText)
{
    TRunningProject run(TabsProject({QStringLiteral("Value = 2")}));
    auto *tabs = run.Get<TXTabControl>(QStringLiteral("Tabs1"));
    EXPECT_EQ(tabs->TabIndex(), 0);
    TTabItem *page2 = tabs->Tabs(1);
    EXPECT_EQ(page2->Content()->ChildrenCount(), 1) << "the event command is on the page";
    const QString text = ObjectToDfmText(run.Scheme());
    EXPECT_TRUE(text.contains(QStringLiteral("object Page2: TXTabItem")));
    EXPECT_TRUE(text.contains(QStringLiteral("object Active2: TXEventCommad")));
    // A page keeps its objects in an inner content control. That control must not appear in the
    // text, where the objects stand directly under their page.
    EXPECT_FALSE(text.contains(QStringLiteral("TTabItemContent")));
    const qsizetype page2At = text.indexOf(QStringLiteral("object Page2"));
    const qsizetype page3At = text.indexOf(QStringLiteral("object Page3"));
    EXPECT_TRUE(text.indexOf(QStringLiteral("object Active2"), page2At) < page3At) << "inside Page2's block";
    // The block runs from Page2's header to its first nested object, so it holds only the page's
    // own properties. Position or size lines of the nested command would not count against the
    // page.
    const QString page2Block = text.mid(page2At, text.indexOf(QStringLiteral("object Active2")) - page2At);
    for (const QString &line : page2Block.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        EXPECT_FALSE(t.startsWith(QStringLiteral("Position.")) || t.startsWith(QStringLiteral("Size."))) << t.toStdString();
    }
}

TEST_F(Tabs, FillColoursTheBackgroundAndAPagesTabWhateverItsState)
{
    TControl root;
    root.SetSize(300, 200);
    auto *tabs = new TXTabControl(&root);
    tabs->SetParent(&root);
    // Colours are written as alpha, red, green, blue: this is opaque red, and the page's
    // 0xFF0000FF below is opaque blue.
    tabs->Fill()->SetColor(0xFFFF0000);
    tabs->Stroke()->SetKind(TBrushKind::None);
    auto *page1 = new TXTabItem(&root);
    page1->SetText(QStringLiteral("One"));
    page1->SetParent(tabs);
    auto *page2 = new TXTabItem(&root);
    page2->SetText(QStringLiteral("Two"));
    page2->SetParent(tabs);
    page1->Fill()->SetColor(0xFF0000FF);
    tabs->SetActiveTab(page2); // the style's active colour does not come back

    const QImage image = RenderControl(&root);
    // Three pixels in from the tab's left and top edges, to sample the face and not the caption.
    const QPointF inTab1(page1->Position()->X() + 3, 3);
    EXPECT_EQ(QColor(image.pixel(150, 150)), QColor(0xFF, 0, 0));
    EXPECT_EQ(QColor(image.pixel(inTab1.toPoint())), QColor(0, 0, 0xFF));
    // The caption shows over the tab's face.
    bool dark = false;
    const TRectF tab1 = page1->BoundsRect();
    // The blue face has a blue channel of 255, so a value below 100 means caption pixels. The red
    // background has a blue channel of 0 and would pass as well, which is why the scan stays two
    // pixels inside the tab's bounds.
    for (int x = int(tab1.left()) + 2; x < int(tab1.right()) - 2; ++x)
        for (int y = 2; y < int(tab1.bottom()) - 2; ++y)
            dark = dark || qBlue(image.pixel(x, y)) < 100;
    EXPECT_TRUE(dark);
}

} // namespace
