// Tree rows with a tick and a colour box drawn over them.
#include "XTreeViewItem.h"
#include "PathData.h"
#include "TreeViewFilter.h"
#include <functional>

#include <QImage>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

TEST(TreeViewItem, MarksAreDrawnOverTheirRow)
{
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    // Without indentation the rows begin at the left edge, so the offsets below can be counted
    // from the corner of the row.
    tree.setIndentation(0);
    tree.setItemDelegate(new TXTreeViewItemDelegate(&tree));
    tree.resize(200, 120);
    auto *plain = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("plain")});
    auto *row = new TXTreeViewItem(&tree);
    // The leading blanks push the word to the right, away from the pixels sampled for the marks.
    row->setText(0, QStringLiteral("          marked"));
    row->FullName = QStringLiteral("Scheme1.Tag1");
    // Colours are given as alpha, red, green, blue: this is opaque red, and the flag colour below
    // is opaque blue.
    row->SetColorBoxColor(0xFFFF0000);
    row->SetColorBoxVisible(true);
    row->SetFlagColor(0xFF0000FF);
    row->SetFlagVisible(true);
    // The tick lies in a 10 x 10 square that starts 20 pixels from the left of the row. The loops
    // below search just this square, so they have to follow if it moves.
    EXPECT_EQ(row->TempPathData().GetBounds().toRect(), QRect(20, 0, 10, 10));
    tree.show();

    const QImage image = tree.viewport()->grab().toImage();
    const QRect rowRect = tree.visualItemRect(row);
    const QRect plainRect = tree.visualItemRect(plain);
    EXPECT_EQ(image.pixelColor(rowRect.topLeft() + QPoint(3, 3)), QColor(Qt::red));
    // The same spot on the ordinary row shows that the delegate marks only the rows that ask for
    // it.
    EXPECT_NE(image.pixelColor(plainRect.topLeft() + QPoint(3, 3)), QColor(Qt::red));
    // Counts clearly blue pixels and not exact matches, since the edges of a drawn shape can blend
    // with the background.
    int blue = 0;
    for (int x = 20; x < 30; ++x)
        for (int y = 0; y < 10; ++y)
            if (image.pixelColor(rowRect.topLeft() + QPoint(x, y)).blue() > 200 &&
                image.pixelColor(rowRect.topLeft() + QPoint(x, y)).red() < 80)
                ++blue;
    EXPECT_GT(blue, 0) << "the tick in the flag colour";

    row->SetColorBoxVisible(false);
    row->SetFlagVisible(false);
    // The first image is a snapshot, so the row must be drawn again. Its rectangle can be used
    // again because hiding the marks does not move the row.
    const QImage cleared = tree.viewport()->grab().toImage();
    EXPECT_NE(cleared.pixelColor(rowRect.topLeft() + QPoint(3, 3)), QColor(Qt::red));
}

} // namespace

namespace {

// Visible state of every row, depth first: "name" for a shown row, "-name" for a hidden one,
// "+" after a row that is expanded.
QStringList Shown(QTreeWidget &Tree)
{
    QStringList out;
    // A std::function because the lambda calls itself by name. It also goes down into hidden rows:
    // isHidden tells only a row's own flag, so a child can be listed as shown below a hidden
    // parent.
    std::function<void(QTreeWidgetItem *)> visit = [&](QTreeWidgetItem *Item) {
        out << (Item->isHidden() ? QStringLiteral("-") : QString()) + Item->text(0) +
                   (Item->isExpanded() ? QStringLiteral("+") : QString());
        for (int i = 0; i < Item->childCount(); ++i)
            visit(Item->child(i));
    };
    for (int i = 0; i < Tree.topLevelItemCount(); ++i)
        visit(Tree.topLevelItem(i));
    return out;
}

TEST(TreeViewItem, FilterShowsMatchesWithTheirAncestors)
{
    QTreeWidget tree;
    // Fill holds Color and Gradient, and Gradient holds Style, which gives three levels. Name and
    // ValuesColor stand alone at the top.
    auto *fill = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Fill")});
    new QTreeWidgetItem(fill, QStringList{QStringLiteral("Color")});
    auto *gradient = new QTreeWidgetItem(fill, QStringList{QStringLiteral("Gradient")});
    new QTreeWidgetItem(gradient, QStringList{QStringLiteral("Style")});
    new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Name")});
    new QTreeWidgetItem(&tree, QStringList{QStringLiteral("ValuesColor")});

    struct Case
    {
        QString filter;
        int maxLevel;
        bool expand;
        QStringList shown;
    };
    // The filter finds parts of names and ignores case: "color" matches Color and ValuesColor, and
    // Fill stays as the parent of a match. "STY" matches Style on the third level and so keeps
    // Gradient and Fill. A filter of blanks shows all rows and expands none, even with expand set.
    const QList<Case> cases{
        {QStringLiteral("color"), 100, true,
         {"Fill+", "Color", "-Gradient", "-Style", "-Name", "ValuesColor"}},
        {QStringLiteral("STY"), 100, false, {"Fill", "-Color", "Gradient", "Style", "-Name", "-ValuesColor"}},
        {QStringLiteral("nothing"), 100, true, {"-Fill", "-Color", "-Gradient", "-Style", "-Name", "-ValuesColor"}},
        // Rows deeper than the maximum level stay shown.
        {QStringLiteral("nothing"), 2, true, {"-Fill", "-Color", "-Gradient", "Style", "-Name", "-ValuesColor"}},
        {QStringLiteral("  "), 100, true, {"Fill", "Color", "Gradient", "Style", "Name", "ValuesColor"}},
    };
    for (const Case &c : cases) {
        // Expansion would carry over into the next case, so it is undone here. Hiding is not: the
        // third case hides Style and the fourth expects it shown, so the filter itself has to
        // bring back rows hidden earlier.
        for (QTreeWidgetItem *row : {fill, gradient})
            row->setExpanded(false);
        TreeViewFilterObjectByText(&tree, c.filter, c.maxLevel, c.expand);
        EXPECT_EQ(Shown(tree), c.shown) << c.filter.toStdString() << " " << c.maxLevel;
    }

    // An updating tree is left alone.
    TreeViewFilterObjectByText(&tree, QStringLiteral("nothing"), 100, true);
    tree.setUpdatesEnabled(false);
    // An empty filter would bring the rows back, so Fill still being hidden proves that this call
    // did nothing.
    TreeViewFilterObjectByText(&tree, QString(), 100, true);
    tree.setUpdatesEnabled(true);
    EXPECT_TRUE(fill->isHidden());
    // A null tree is accepted; the call only has to return.
    TreeViewFilterObjectByText(nullptr, QString(), 100, true);
}

TEST(TreeViewItem, GreyTextFollowsTheName)
{
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    // The second argument is the row height, checked below once the tree is shown.
    tree.setItemDelegate(new TXTreeViewItemDelegate(&tree, 16));
    tree.resize(300, 120);
    auto *row = new TXTreeViewItem(&tree);
    row->setText(0, QStringLiteral("Gauge1"));
    // Wide letters give plenty of grey pixels, well above the bound of 20 used below.
    SetItemExText(row, QStringLiteral("WWWWWWWW"));
    auto *plain = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Gauge2")});
    EXPECT_EQ(ItemExText(row), "WWWWWWWW");
    EXPECT_EQ(ItemExText(plain), "");
    tree.show();
    EXPECT_EQ(tree.visualItemRect(row).height(), 16);

    // Grey pixels to the right of the name, none beside a row without the text.
    const QImage image = tree.viewport()->grab().toImage();
    auto greyPixels = [&](QTreeWidgetItem *Item) {
        const QRect r = tree.visualItemRect(Item);
        // Starts 8 pixels beyond the width of the name, so that the soft edges of its letters are
        // not counted.
        const int from = r.left() + tree.fontMetrics().horizontalAdvance(Item->text(0)) + 8;
        int grey = 0;
        for (int x = from; x < r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const QColor c = image.pixelColor(x, y);
                // Grey means that neighbouring channels differ by less than 8 and red lies between
                // 60 and 200, which leaves out both a white background and black text.
                if (qAbs(c.red() - c.green()) < 8 && qAbs(c.green() - c.blue()) < 8 && c.red() > 60 && c.red() < 200)
                    ++grey;
            }
        return grey;
    };
    EXPECT_GT(greyPixels(row), 20);
    EXPECT_EQ(greyPixels(plain), 0);
    // An empty text removes the stored data instead of storing an empty string, so the row becomes
    // like one that never had the text.
    SetItemExText(row, QString());
    EXPECT_FALSE(row->data(0, TXTreeViewItemDelegate::ExTextRole).isValid());
}

} // namespace
