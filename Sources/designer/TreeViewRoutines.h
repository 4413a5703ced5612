#pragma once
// Small routines on the designer's tree widgets: a new row at the top or under another row, a
// row standing for an object, and the first row of a text.
//
// UI thread only.
#include <QString>

class QObject;
class QTreeWidget;
class QTreeWidgetItem;
class TXTreeViewItem;

// A new row with Text under ParentItem, or at the top of Tree without one; Tree owns it.
TXTreeViewItem *NewTreeViewItem(QTreeWidget *Tree, QTreeWidgetItem *ParentItem, const QString &Text);
// NewTreeViewItem, standing for Obj (its TagObject).
TXTreeViewItem *AddObjectItem(QTreeWidget *Tree, QTreeWidgetItem *ParentItem, const QString &Text, QObject *Obj);
// The first row whose text is Text exactly, depth first: each row, then the rows below it, before
// the next row; nullptr when none is.
QTreeWidgetItem *FindItemByText(const QTreeWidget *Tree, const QString &Text);
QTreeWidgetItem *FindItemByText(const QTreeWidgetItem *Item, const QString &Text);
