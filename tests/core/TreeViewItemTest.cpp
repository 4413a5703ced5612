// Tree rows with a tick and a colour box drawn over them.
#include "XTreeViewItem.h"
#include "PathData.h"

#include <QImage>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

TEST(TreeViewItem, MarksAreDrawnOverTheirRow)
{
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.setIndentation(0);
    tree.setItemDelegate(new TXTreeViewItemDelegate(&tree));
    tree.resize(200, 120);
    auto *plain = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("plain")});
    auto *row = new TXTreeViewItem(&tree);
    row->setText(0, QStringLiteral("          marked"));
    row->FullName = QStringLiteral("Scheme1.Tag1");
    row->SetColorBoxColor(0xFFFF0000);
    row->SetColorBoxVisible(true);
    row->SetFlagColor(0xFF0000FF);
    row->SetFlagVisible(true);
    EXPECT_EQ(row->TempPathData().GetBounds().toRect(), QRect(20, 0, 10, 10));
    tree.show();

    const QImage image = tree.viewport()->grab().toImage();
    const QRect rowRect = tree.visualItemRect(row);
    const QRect plainRect = tree.visualItemRect(plain);
    EXPECT_EQ(image.pixelColor(rowRect.topLeft() + QPoint(3, 3)), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(plainRect.topLeft() + QPoint(3, 3)), QColor(Qt::red));
    int blue = 0;
    for (int x = 20; x < 30; ++x)
        for (int y = 0; y < 10; ++y)
            if (image.pixelColor(rowRect.topLeft() + QPoint(x, y)).blue() > 200 &&
                image.pixelColor(rowRect.topLeft() + QPoint(x, y)).red() < 80)
                ++blue;
    EXPECT_GT(blue, 0) << "the tick in the flag colour";

    row->SetColorBoxVisible(false);
    row->SetFlagVisible(false);
    const QImage cleared = tree.viewport()->grab().toImage();
    EXPECT_NE(cleared.pixelColor(rowRect.topLeft() + QPoint(3, 3)), QColor(Qt::red));
}

} // namespace
