/*
 * Sets up the shared look and the row order of the designer's trees. Sorting is on from the start;
 * BeginUpdate and EndUpdate suspend it, together with painting, through one nesting counter, so a
 * rebuild costs one sort. A tree that calls SetOrdersItsRows leaves that path and relies on
 * KeepRowInOrder for renamed rows. Class pictures come from the global data module and are cached
 * for all trees.
 */
#include "DesignerTreeView.h"
#include "GlobalDataModule.h"
#include "ImageList.h"
#include "XTreeViewItem.h"
#include <QHash>
#include <QHeaderView>

TDesignerTreeView::TDesignerTreeView(QWidget *Parent, int RowHeight)
    : QTreeWidget(Parent), FDelegate(new TXTreeViewItemDelegate(this, RowHeight))
{
    setItemDelegate(FDelegate);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setIconSize(QSize(16, 16));
    setSortingEnabled(true);
    // Fixes the column and direction that a later setSortingEnabled(true) sorts by.
    sortByColumn(0, Qt::AscendingOrder);
    // The designer's trees are dark: row texts are white (quick properties gold), short
    // information grey.
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor(0x2B, 0x2B, 0x2B));
    p.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x3D, 0x5A, 0x80));
    p.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(p);
}

TDesignerTreeView::~TDesignerTreeView() = default;

void TDesignerTreeView::BeginUpdate()
{
    // Only the outermost call switches anything: after two calls the counter is 2, and the first
    // EndUpdate just lowers it to 1.
    if (FUpdateCount++ == 0) {
        setUpdatesEnabled(false);
        if (!FOrdersItsRows)
            setSortingEnabled(false);
    }
}

void TDesignerTreeView::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored, so the counter never goes below 0.
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    // Sorting comes before painting is switched on again, so the unsorted rows are not drawn.
    if (!FOrdersItsRows)
        setSortingEnabled(true); // sorts once
    setUpdatesEnabled(true);
}

void TDesignerTreeView::SetOrdersItsRows()
{
    FOrdersItsRows = true;
    setSortingEnabled(false);
}

void TDesignerTreeView::KeepRowInOrder(QTreeWidgetItem *Row)
{
    if (!Row || Row->treeWidget() != this)
        return;
    QTreeWidgetItem *Parent = Row->parent() ? Row->parent() : invisibleRootItem();
    const int Index = Parent->indexOfChild(Row);
    const QString Text = Row->text(0);
    // Only the two neighbours are compared; the other siblings are taken to be in order. Between
    // "alpha" and "Gamma", a row renamed "delta" stays put, while "Zeta" causes a sort.
    const bool AfterPrevious = Index == 0 || Parent->child(Index - 1)->text(0).compare(Text, Qt::CaseInsensitive) <= 0;
    const bool BeforeNext = Index + 1 >= Parent->childCount()
                            || Text.compare(Parent->child(Index + 1)->text(0), Qt::CaseInsensitive) <= 0;
    if (AfterPrevious && BeforeNext)
        return;
    // The platform's sort of one row's children keeps the selection and the expanded rows.
    Parent->sortChildren(0, Qt::AscendingOrder);
}

QList<QTreeWidgetItem *> TDesignerTreeView::AllItems() const
{
    QList<QTreeWidgetItem *> items;
    QList<QTreeWidgetItem *> stack;
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        stack.append(topLevelItem(i));
    // Children are pushed last to first so that the first is popped next: for A with A1 and A2,
    // followed by B, the result is A, A1, A2, B.
    while (!stack.isEmpty()) {
        QTreeWidgetItem *item = stack.takeLast();
        items.append(item);
        for (int i = item->childCount() - 1; i >= 0; --i)
            stack.append(item->child(i));
    }
    return items;
}

int TDesignerTreeView::ItemLevel(const QTreeWidgetItem *Item)
{
    int level = 0;
    for (; Item; Item = Item->parent())
        ++level;
    return level;
}

QIcon TDesignerTreeView::ImageIcon(int Index)
{
    TGlobalDataModule *module = GlobalDataModule();
    if (!module || Index < 0 || Index >= module->xImageList()->Count())
        return {};
    static QHash<int, QIcon> cache;
    auto it = cache.constFind(Index);
    if (it != cache.constEnd())
        return *it;
    const QString name = module->xImageList()->DestinationName(Index);
    QIcon icon;
    for (int size : {16, 32})
        icon.addPixmap(QPixmap::fromImage(module->GetImage(name, TSizeF(size, size))));
    cache.insert(Index, icon);
    return icon;
}

int TDesignerTreeView::ImageIndex(const QString &Name)
{
    TGlobalDataModule *module = GlobalDataModule();
    return module ? module->GetImageIdex(Name) : -1;
}

// Qt's sorts call this, sortChildren in KeepRowInOrder included, so it must agree with the
// comparison made there.
bool TDesignerTreeItem::operator<(const QTreeWidgetItem &Other) const
{
    return TreeItemTextLess(*this, Other);
}
