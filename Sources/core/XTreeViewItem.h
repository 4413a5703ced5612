#pragma once
// TXTreeViewItem: a row of the designer's object, property and method pickers and of the register
// communicator's grouping tree. It remembers which object and member it stands for, and can mark
// itself with a tick and a small colour box drawn over the row (TXTreeViewItemDelegate draws them).
//
// Rows live in Qt's tree widgets (the designer's trees are Qt widgets), so the tree owns them. UI
// thread only. Not placed on a scheme and not registered for streaming.
#include "UiTypes.h"
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeWidgetItem>
#include <memory>

class QObject;
class QPainter;
class TPathData;

class TXTreeViewItem : public QTreeWidgetItem
{
public:
    // A distinct item type, so that a delegate can tell our rows from plain ones.
    static constexpr int ItemType = QTreeWidgetItem::UserType + 163;

    TXTreeViewItem();
    explicit TXTreeViewItem(QTreeWidget *Tree);
    explicit TXTreeViewItem(QTreeWidgetItem *ParentItem);
    ~TXTreeViewItem() override;

    TAlphaColor ColorBoxColor() const { return FColorBoxColor; }
    void SetColorBoxColor(TAlphaColor Value) { FColorBoxColor = Value; }
    TAlphaColor FlagColor() const { return FFlagColor; }
    void SetFlagColor(TAlphaColor Value) { FFlagColor = Value; }
    bool ColorBoxVisible() const { return FColorBoxVisible; }
    void SetColorBoxVisible(bool Value);
    bool FlagVisible() const { return FFlagVisible; }
    void SetFlagVisible(bool Value);

    // While updating, the visibility setters store without repainting.
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate();
    bool IsUpdating() const { return FUpdating > 0; }

    const TPathData &TempPathData() const { return *FTempPathData; }

    // Paints the marks over a row whose rectangle is Row (the tick in (20,0)-(30,10) and the box in
    // (1,1)-(6,6), both relative to the row's top left); StrokeColor outlines the tick.
    void PaintMarks(QPainter *Painter, const QRectF &Row, TAlphaColor StrokeColor = 0xFF000000) const;

    // What the row stands for; written by the code that builds the tree.
    QString FullName;
    QString FullClassName;
    QPointer<QObject> ReferangeObject;
    TXTreeViewItem *FItemMain = nullptr;
    QString MethodName;
    QString MethodParameters;
    QString MethodRawParameters;
    QString MethodResult;
    QString ItemRootName;

private:
    void Repaint();

    std::unique_ptr<TPathData> FTempPathData;
    TAlphaColor FColorBoxColor = 0xFFFFFFFF;
    TAlphaColor FFlagColor = 0xFFFFFFFF;
    bool FColorBoxVisible = false;
    bool FFlagVisible = false;
    int FUpdating = 0;
};

// Paints a tree's rows as usual and then the marks of every TXTreeViewItem among them.
class TXTreeViewItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
};
