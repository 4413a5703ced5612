/*
 * Adds rows to a tree and looks rows up by text; FindIn and the FindItemByText overload for a row
 * call each other to go down the levels.
 */
#include "TreeViewRoutines.h"
#include "XTreeViewItem.h"

#include <QTreeWidget>
#include <functional>

TXTreeViewItem *NewTreeViewItem(QTreeWidget *Tree, QTreeWidgetItem *ParentItem, const QString &Text)
{
    // The constructor attaches the row after its last sibling; with a ParentItem, Tree is not
    // looked at.
    auto *item = ParentItem ? new TXTreeViewItem(ParentItem) : new TXTreeViewItem(Tree);
    item->setText(0, Text);
    return item;
}

TXTreeViewItem *AddObjectItem(QTreeWidget *Tree, QTreeWidgetItem *ParentItem, const QString &Text, QObject *Obj)
{
    TXTreeViewItem *item = NewTreeViewItem(Tree, ParentItem, Text);
    item->TagObject = Obj;
    return item;
}

namespace {

// Child hides whether rows come from the tree or from a row. With A holding B, then C, the order
// is A, B, C.
QTreeWidgetItem *FindIn(int Count, const std::function<QTreeWidgetItem *(int)> &Child, const QString &Text)
{
    for (int i = 0; i < Count; ++i) {
        QTreeWidgetItem *item = Child(i);
        if (item->text(0) == Text)
            return item;
        if (QTreeWidgetItem *found = FindItemByText(item, Text))
            return found;
    }
    return nullptr;
}

} // namespace

QTreeWidgetItem *FindItemByText(const QTreeWidget *Tree, const QString &Text)
{
    return FindIn(Tree->topLevelItemCount(), [Tree](int i) { return Tree->topLevelItem(i); }, Text);
}

QTreeWidgetItem *FindItemByText(const QTreeWidgetItem *Item, const QString &Text)
{
    return FindIn(Item->childCount(), [Item](int i) { return Item->child(i); }, Text);
}
