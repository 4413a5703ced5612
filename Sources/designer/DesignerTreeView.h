#pragma once
// TDesignerTreeView: what the designer's trees share (the property grid, the object tree, the
// pickers): a dark tree of rows drawn by TXTreeViewItemDelegate (grey short information after a
// row's name), rows sorted by their text without regard to case, class pictures from the shared
// image list, and an update state that lays the tree out once per operation.
//
// UI thread only.
#include <QIcon>
#include <QTreeWidget>

class TXTreeViewItemDelegate;

class TDesignerTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    // RowHeight: the height of every row.
    TDesignerTreeView(QWidget *Parent, int RowHeight);
    ~TDesignerTreeView() override;

    // Between BeginUpdate and EndUpdate the tree neither paints nor sorts (updates disabled, which
    // TreeViewFilterObjectByText also reads); the last EndUpdate sorts once and paints. Nested.
    // A tree that keeps its rows in order itself (SetOrdersItsRows) is not sorted by EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }

    TXTreeViewItemDelegate *RowDelegate() const { return FDelegate; }

    // Every row of the tree in display order, children of collapsed rows included.
    QList<QTreeWidgetItem *> AllItems() const;
    // The depth of Item: 1 for a top-level row, 0 for none.
    static int ItemLevel(const QTreeWidgetItem *Item);

    // The picture of the shared image list's entry Index (-1 or an unknown index: none).
    static QIcon ImageIcon(int Index);
    // The index of the shared image list's entry named Name; -1 when there is none or no list.
    static int ImageIndex(const QString &Name);

    // Puts Row back in order among its siblings after its text changed (the selection and the
    // expanded rows stay).
    void KeepRowInOrder(QTreeWidgetItem *Row);

protected:
    // Type-ahead of the platform tree is off: the designer's trees handle typed keys themselves.
    void keyboardSearch(const QString &) override {}
    // The tree's own sort is switched off for good: the tree makes its rows in order and keeps a
    // renamed row in order (KeepRowInOrder). A sort of the whole tree grows faster than the
    // tree, and costs more than all the rest of a rebuild of a large scheme.
    void SetOrdersItsRows();

private:
    TXTreeViewItemDelegate *FDelegate;
    int FUpdateCount = 0;
    bool FOrdersItsRows = false;
};

// A row of a designer tree: ordered by its text without regard to case.
class TDesignerTreeItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &Other) const override;
};
