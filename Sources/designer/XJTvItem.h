#pragma once
// TXJTvItem: a row of the designer's JSON trees (the JSON wizard). It remembers the JSON path,
// the member or element name and the value text of its node, and the document the tree was built
// from; a leaf whose path no tag uses yet shows a white tick (TXTreeViewItemDelegate draws it).
//
// The tree owns its rows; the document belongs to whoever built the tree and must outlive it.
// UI thread only. The designer's own: the runner has no JSON trees.
#include "XTreeViewItem.h"

class TJsonValue;

class TXJTvItem : public QTreeWidgetItem, public TXMarkedTreeRow
{
public:
    static constexpr int ItemType = QTreeWidgetItem::UserType + 164;

    explicit TXJTvItem(QTreeWidget *Tree);
    explicit TXJTvItem(QTreeWidgetItem *ParentItem);
    ~TXJTvItem() override;

    bool FlagVisible() const { return FFlagVisible; }
    // Repaints the row unless it is updating.
    void SetFlagVisible(bool Value);
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate();
    bool IsUpdating() const { return FUpdating > 0; }

    // The tick's outline, fitted into (20,0)-(30,10) of the row.
    const TPathData &TempPathData() const { return *FTempPathData; }
    // The tick, white, outlined at opacity 0.8.
    void PaintMarks(QPainter *Painter, const QRectF &Row, TAlphaColor StrokeColor) const override;

    // The node's path from the root ("a.b[0].c"), its name ("c", "b[0]") and its value's text.
    QString FullPath;
    QString ValueName;
    QString Value;
    const TJsonValue *JSONRootObject = nullptr;

private:
    std::unique_ptr<TPathData> FTempPathData;
    bool FFlagVisible = false;
    int FUpdating = 0;
};
