// The object tree: rows nested as the scene nests the design objects, the deferred rebuild, the
// selection by name, type-ahead and the grey short information.
#include "DesignHost.h"
#include "InspectorFixtures.h"
#include "PropertyInspector.h"
#include "LangGlyphs.h"
#include "ObjectInspector.h"
#include "TestSupport.h"
#include "WaitUntil.h"
#include "XGaugeC.h"
#include "XScheme.h"
#include "XStorage.h"
#include "XTimer.h"
#include "XTreeViewItem.h"
#include "XValue.h"
#include <QLineEdit>
#include <QTest>
#include <memory>

#include <gtest/gtest.h>

namespace {

struct TreeFixture : ::testing::Test
{
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>();
    TXScheme *scheme = new TXScheme(owner.get());
    TXStorage *storage = new TXStorage(owner.get());
    TXGaugeC *gauge = new TXGaugeC(owner.get());
    TXTimer *timer = new TXTimer(owner.get());
    TXLangEqualDir *glyph = new TXLangEqualDir(owner.get());
    TXValue *value = new TXValue(owner.get());
    TXValue *grid = new TXValue(owner.get());
    std::unique_ptr<TZObjectInspector> tree = std::make_unique<TZObjectInspector>();
    QList<QObject *> clicks;

    TreeFixture()
    {
        scheme->SetName(QStringLiteral("Scheme1"));
        storage->SetName(QStringLiteral("Storage1"));
        gauge->SetName(QStringLiteral("Gauge1"));
        timer->SetName(QStringLiteral("Timer1"));
        glyph->SetName(QStringLiteral("EqualDir1"));
        value->SetName(QStringLiteral("Value1"));
        grid->SetName(QStringLiteral("Grid1"));
        storage->SetParent(scheme);
        storage->IDDoAfterNew(); // its work box
        gauge->SetParent(storage);
        timer->SetParent(scheme);
        grid->SetParent(scheme);
        // Not designable itself; the value inside it still gets a row.
        glyph->SetParent(scheme);
        value->SetParent(glyph);
        tree->resize(300, 400);
        tree->OnClick = [this](QObject *Sender) { clicks.append(Sender); };
        tree->show();
    }

    // Rebuilds and waits until it ran: a rebuild marks every listed object with the base object.
    void Rebuild(TFmxObject *Selected)
    {
        scheme->SetTagObject(nullptr);
        tree->RebuildFrom(scheme, Selected);
        EXPECT_EQ(scheme->TagObject(), nullptr) << "the rebuild runs after the call returned";
        ASSERT_TRUE(WaitUntil([&] { return scheme->TagObject() == scheme; }));
    }
    QStringList Expanded() const
    {
        QStringList out;
        for (QTreeWidgetItem *item : tree->AllItems())
            if (item->childCount() > 0 && item->isExpanded())
                out << item->text(0);
        return out;
    }
};

TEST_F(TreeFixture, RowsNestAsTheSceneNestsTheDesignObjects)
{
    Rebuild(gauge);
    // The gauge sits in the storage box's work box, without rows for the box's own parts or the
    // gauge's; the value inside the undesignable glyph hangs on the scheme.
    EXPECT_EQ(RowPaths(*tree), (QStringList{"Scheme1", "Scheme1.Grid1", "Scheme1.Storage1", "Scheme1.Storage1.Gauge1",
                                            "Scheme1.Timer1", "Scheme1.Value1"}));
    ASSERT_TRUE(tree->currentItem());
    EXPECT_EQ(tree->currentItem()->text(0), "Gauge1");
    EXPECT_EQ(TZObjectInspector::RowObject(tree->currentItem()), gauge);
    for (TFmxObject *listed : std::initializer_list<TFmxObject *>{scheme, storage, gauge, timer, value})
        EXPECT_EQ(listed->TagObject(), scheme) << listed->Name().toStdString();
    EXPECT_EQ(glyph->TagObject(), nullptr);

    // Objects freed before the rebuild runs count as nil.
    auto *gone = new TXValue(owner.get());
    gone->SetParent(scheme);
    gone->SetName(QStringLiteral("Gone"));
    scheme->SetTagObject(nullptr);
    tree->RebuildFrom(scheme, gone);
    delete gone;
    ASSERT_TRUE(WaitUntil([&] { return scheme->TagObject() == scheme; }));
    EXPECT_FALSE(RowPaths(*tree).contains("Scheme1.Gone"));
    EXPECT_EQ(tree->currentItem(), nullptr);
    tree->RebuildFrom(nullptr, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return tree->topLevelItemCount() == 0; }));

    // A rebuild asked for a tree that is gone is dropped.
    tree->RebuildFrom(scheme, gauge);
    tree.reset();
    QCoreApplication::processEvents();
}

TEST_F(TreeFixture, FindSelectedOpensOnlyTheFoundRow)
{
    Rebuild(timer);
    tree->expandAll();
    // The row already selected: nothing changes.
    tree->FindSelected(QStringLiteral("Timer1"));
    EXPECT_EQ(Expanded(), (QStringList{"Scheme1", "Storage1"}));

    tree->FindSelected(QStringLiteral("Gauge1"));
    EXPECT_EQ(tree->currentItem()->text(0), "Gauge1");
    // The rows it sits in open again, so that it shows; every other row is collapsed.
    EXPECT_EQ(Expanded(), (QStringList{"Scheme1", "Storage1"}));

    // An unknown name collapses everything and keeps the selection.
    tree->FindSelected(QStringLiteral("gauge1"));
    EXPECT_TRUE(Expanded().isEmpty());
    EXPECT_EQ(tree->currentItem()->text(0), "Gauge1");
}

TEST_F(TreeFixture, TypingALetterSelectsEveryRowStartingWithIt)
{
    gauge->SetParent(scheme);
    Rebuild(scheme);
    QTest::keyClick(tree.get(), Qt::Key_G);
    EXPECT_EQ(clicks, (QList<QObject *>{gauge, grid}));
    EXPECT_EQ(tree->currentItem()->text(0), "Grid1");

    // Keys that move the selection report the selected object; others nothing.
    clicks.clear();
    QTest::keyClick(tree.get(), Qt::Key_Up);
    EXPECT_EQ(clicks, QList<QObject *>{gauge});
    QTest::keyClick(tree.get(), Qt::Key_F5);
    EXPECT_EQ(clicks.size(), 1);
    // A click on a row is the platform's click, with the tree as sender.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->FindRow(timer)).center());
    EXPECT_EQ(clicks.last(), tree.get());
    EXPECT_EQ(tree->currentItem(), tree->FindRow(timer));
}

TEST_F(TreeFixture, DetailsShowTheShortInformationAndRowsFollowRenames)
{
    timer->SetDelay(250);
    Rebuild(timer);
    EXPECT_EQ(ItemExText(tree->FindRow(timer)), "");
    tree->SetShowDetails(true);
    EXPECT_EQ(ItemExText(tree->FindRow(timer)), "T=250ms.");
    EXPECT_EQ(ItemExText(tree->FindRow(value)), value->IDGetShortInfo());
    EXPECT_FALSE(ItemExText(tree->FindRow(value)).isEmpty());

    timer->SetName(QStringLiteral("clock"));
    timer->SetDelay(500);
    tree->ChangeCurrentItemState();
    EXPECT_EQ(tree->FindRow(timer)->text(0), "clock");
    EXPECT_EQ(ItemExText(tree->FindRow(timer)), "T=500ms.");
    // The renamed row moves to its place by name, without regard to case, and stays selected.
    EXPECT_EQ(RowPaths(*tree), (QStringList{"Scheme1", "Scheme1.clock", "Scheme1.Grid1", "Scheme1.Storage1",
                                            "Scheme1.Storage1.Gauge1", "Scheme1.Value1"}));
    EXPECT_EQ(tree->currentItem(), tree->FindRow(timer));

    tree->SetShowDetails(false);
    for (QTreeWidgetItem *item : tree->AllItems())
        EXPECT_EQ(ItemExText(item), "") << item->text(0).toStdString();
}

// Every row in display order with its nesting, object, picture, grey text, and whether it is
// open, selected or current; a line each.
std::string RowStates(const TZObjectInspector &Tree)
{
    QStringList out = RowPaths(Tree);
    const QList<QTreeWidgetItem *> items = Tree.AllItems();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QTreeWidgetItem *item = items[i];
        QObject *obj = TZObjectInspector::RowObject(item);
        out[i] += QStringLiteral(" %1 icon%2 [%3]%4%5%6")
                      .arg(QString::fromLatin1(obj ? obj->metaObject()->className() : "none"))
                      .arg(item->icon(0).cacheKey())
                      .arg(ItemExText(item))
                      .arg(QString::fromLatin1(item->isExpanded() ? " open" : ""))
                      .arg(QString::fromLatin1(item->isSelected() ? " selected" : ""))
                      .arg(QString::fromLatin1(Tree.currentItem() == item ? " current" : ""));
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

// A rebuild keeps the rows that still stand for their objects: after each step of a session the
// tree, rebuilt over the rows it had, is the tree a new inspector builds from the same scheme.
TEST_F(TreeFixture, ARebuildOverTheOldRowsGivesTheTreeOfAFreshOne)
{
    TXValue *placed = nullptr;
    struct TStep
    {
        const char *What;
        std::function<TFmxObject *()> Change; // answers the object to select
    };
    const TStep steps[] = {
        {"nothing changed, rows opened before", [&]() -> TFmxObject * { tree->expandAll(); return timer; }},
        {"a value placed in the storage box", [&]() -> TFmxObject * {
             placed = new TXValue(owner.get());
             placed->SetName(QStringLiteral("Alpha"));
             placed->SetParent(storage);
             return placed;
         }},
        {"a child placed into the value, which stays selected", [&]() -> TFmxObject * {
             auto *child = new TXValue(owner.get());
             child->SetName(QStringLiteral("Inner"));
             child->SetParent(placed);
             return placed;
         }},
        {"the timer renamed past the others, unseen by the tree", [&]() -> TFmxObject * {
             timer->SetName(QStringLiteral("zeta"));
             return timer;
         }},
        {"the gauge moved onto the scheme", [&]() -> TFmxObject * { gauge->SetParent(scheme); return gauge; }},
        {"Grid1 freed, a storage box of that name in its place, nothing selected", [&]() -> TFmxObject * {
             delete grid;
             grid = nullptr;
             auto *box = new TXStorage(owner.get());
             box->SetName(QStringLiteral("Grid1"));
             box->SetParent(scheme);
             box->IDDoAfterNew();
             return nullptr;
         }},
        {"the value's name given to the placed one", [&]() -> TFmxObject * {
             value->SetName(QStringLiteral("Value0"));
             placed->SetName(QStringLiteral("Value1"));
             return value;
         }},
        {"details shown, a delay changed", [&]() -> TFmxObject * {
             tree->SetShowDetails(true);
             timer->SetDelay(700);
             return storage;
         }},
        {"details hidden, the storage box freed with what it holds", [&]() -> TFmxObject * {
             tree->SetShowDetails(false);
             tree->expandAll();
             delete storage;
             storage = nullptr;
             placed = nullptr;
             return scheme;
         }},
    };
    Rebuild(gauge);
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.What);
        TFmxObject *selected = step.Change();
        Rebuild(selected);
        TZObjectInspector fresh;
        fresh.resize(300, 400);
        fresh.show();
        fresh.SetShowDetails(tree->ShowDetails());
        scheme->SetTagObject(nullptr);
        fresh.RebuildFrom(scheme, selected);
        ASSERT_TRUE(WaitUntil([&] { return scheme->TagObject() == scheme; }));
        EXPECT_EQ(RowStates(*tree), RowStates(fresh));
        EXPECT_EQ(tree->selectedItems().size(), selected ? 1 : 0);
        if (selected) {
            EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualItemRect(tree->FindRow(selected)).center()));
        }
    }
}

// The scene drives both inspectors: a click selects, the grid lists the object, the tree finds
// its row; a rename in the grid reaches the object; a rebuild shows the selection it finds.
TEST(Inspectors, FollowTheScenesSelection)
{
    TZPropertyInspector grid;
    TZObjectInspector tree;
    TDesignHost H;
    H.Scene()->SetPrjPropertyInspector(&grid);
    H.Scene()->SetPrjObjectInspector(&tree);
    auto *rect = qobject_cast<TControl *>(H.Place(QStringLiteral("TXRectangle"), H.Scheme(), {60, 60}));
    ASSERT_TRUE(rect);
    H.Scene()->RebuildObjInspectorItems();
    ASSERT_TRUE(WaitUntil([&] { return tree.FindRow(rect) != nullptr; }));

    H.Scene()->SetSelectedObject(H.Scheme());
    ASSERT_TRUE(WaitUntil([&] { return grid.FindRow(QStringLiteral("GridFrequency")) != nullptr; }));
    H.Click(TDesignHost::At(rect, {10, 10}));
    EXPECT_EQ(H.Scene()->SelectedObject(), rect);
    EXPECT_EQ(tree.currentItem(), tree.FindRow(rect));
    ASSERT_TRUE(WaitUntil([&] {
        TPropTreeItem *name = grid.FindRow(QStringLiteral("Name"));
        return name && name->PropObject == rect;
    }));
    for (const char *row : {"Fill", "Stroke", "XRadius", "Position", "Size", "RotationAngle"})
        EXPECT_TRUE(grid.FindRow(QString::fromLatin1(row))) << row;

    auto *name = qobject_cast<QLineEdit *>(grid.FindRow(QStringLiteral("Name"))->EditObject.data());
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Tank Wall"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(rect->Name(), "Tank_Wall");
    tree.ChangeCurrentItemState();
    EXPECT_EQ(tree.currentItem()->text(0), "Tank_Wall");

    // A rebuild the scene asked for runs later; an object selected meanwhile is the one whose row
    // it makes current.
    H.Scheme()->SetTagObject(nullptr);
    H.Scene()->RebuildObjInspectorItems();
    H.Scene()->SetSelectedObject(H.Scheme());
    ASSERT_TRUE(WaitUntil([&] { return H.Scheme()->TagObject() == H.Scheme(); }));
    EXPECT_EQ(tree.currentItem(), tree.FindRow(H.Scheme()));
}

} // namespace
