/*
 * Tree row with a tick that can be switched on and off, repainting only when attached and outside
 * an update.
 */
#include "XJTvItem.h"
#include "PathData.h"

TXJTvItem::TXJTvItem(QTreeWidget *Tree) : QTreeWidgetItem(Tree, ItemType), FTempPathData(MakeTreeRowTick()) {}

TXJTvItem::TXJTvItem(QTreeWidgetItem *ParentItem)
    : QTreeWidgetItem(ParentItem, ItemType), FTempPathData(MakeTreeRowTick())
{
}

TXJTvItem::~TXJTvItem() = default;

void TXJTvItem::SetFlagVisible(bool Value)
{
    FFlagVisible = Value;
    if (!IsUpdating() && treeWidget())
        emitDataChanged();
}

void TXJTvItem::EndUpdate()
{
    // A surplus call leaves the count at 0. Ending an update does not repaint by itself.
    if (FUpdating > 0)
        --FUpdating;
}

void TXJTvItem::PaintMarks(QPainter *Painter, const QRectF &Row, TAlphaColor StrokeColor) const
{
    if (FFlagVisible)
        PaintTreeRowTick(Painter, Row, *FTempPathData, 0xFFFFFFFF, StrokeColor);
}
